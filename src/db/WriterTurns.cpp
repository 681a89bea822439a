#include "db/WriterTurns.h"

#include <sqlite3.h>

#include <QDir>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "core/modMsgBox.h"
#include "db/ByteLocks.h"
#include "db/SqliteSupport.h"

namespace WriterTurns {

namespace {

using Clock = std::chrono::steady_clock;

const char* const kTurnsKey = "equip.writerTurns";

/// How long a waiter keeps its mark on one byte: while it waits it moves the mark to another byte as
/// often, so that a mark that stands on one byte much longer is no waiting writer's.
constexpr std::chrono::milliseconds kMarkLife{100};
/// How long a mark may stand on one byte before it is passed over.
constexpr std::chrono::milliseconds kMarkStale{500};
/// A waiter that stands while this process finds the write lock free at kFreeLooks looks at least, over
/// kFreeLockGrace at least since the first, does not take its turn: a waiter polls the lock every few
/// milliseconds at most, and takes it when it finds it free. (Between two other writers' turns the lock
/// lies free for a moment only: the looks count those moments too.)
constexpr std::chrono::milliseconds kFreeLockGrace{50};
constexpr int kFreeLooks = 20;
/// At most this many locks are asked about in one look at the marks.
constexpr int kMaxProbes = 64;

/// A waiter of another process seen standing (its run of bytes marked in every look of this process), the
/// byte of its mark and since when that stands, and whether it holds this process back no longer.
struct SeenWaiter {
    long long run = 0;
    long long byte = 0;
    Clock::time_point byteSince;
    /// The looks that found the write lock free while the waiter stood, and the first of them.
    int freeLooks = 0;
    Clock::time_point firstFree;
    bool passedOver = false;
};

struct TurnsFile {
    int fd = -1;
    std::vector<SeenWaiter> seen;
    std::minstd_rand random{std::random_device{}()};
    ~TurnsFile() { ByteLocks::closeSideFile(fd); }
};

TurnsFile* turnsOf(sqlite3* db)
{
    return static_cast<TurnsFile*>(sqlite3_get_clientdata(db, kTurnsKey));
}

/// True when no connection, on any PC, holds the write lock of db's file (or is committing).
bool writeLockFree(sqlite3* db)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return false;
    int reserved = 1;
    return file->pMethods->xCheckReservedLock(file, &reserved) == SQLITE_OK && reserved == 0;
}

/// Warns once in a run for each file that cannot serve as a turns file.
void sayUnusable(const QString& file, const QString& reason)
{
    static std::mutex lock;
    static QSet<QString> said;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (said.contains(file))
            return;
        said.insert(file);
    }
    MsgWarn(QStringLiteral("여러 PC의 저장 차례를 맞추는 파일을 쓸 수 없습니다.\r\n파일) ") + QDir::toNativeSeparators(file)
            + QStringLiteral("\r\n이유) ") + reason
            + QStringLiteral("\r\n저장은 차례를 맞추지 않고 계속합니다. 이 파일을 지우면 다음 실행부터 다시 차례를 맞춥니다."));
}

/// Collects the first bytes of the locks that other processes hold in [from, to): the system names one
/// conflicting lock at a time, so the range is asked about again on both sides of each one found.
void heldMarks(int fd, long long from, long long to, std::vector<long long>& bytes, int& probes)
{
    while (from < to && probes < kMaxProbes) {
        ByteLocks::Range held;
        ++probes;
        if (!ByteLocks::heldByAnother(fd, from, to - from, &held))
            return;
        const long long start = std::max(held.start, from);
        const long long end = held.length == 0 ? to : std::min(to, held.start + held.length);
        if (end <= start)
            return;
        bytes.push_back(start);
        heldMarks(fd, from, start, bytes, probes);
        from = end;
    }
}

/// Looks at the marks of other processes and notes their waiters (by the run of bytes each marks in) and
/// since when each mark stands on its byte; a mark that has stood too long on one byte (its writer no
/// longer moves it) is passed over, and so is a waiter that does not take the write lock this process finds
/// free (lockFree) time and again. True while a waiter that is not passed over stands.
bool othersWait(TurnsFile& turns, Clock::time_point now, Clock::duration stale, Clock::duration grace, bool lockFree)
{
    std::vector<long long> held;
    int probes = 0;
    heldMarks(turns.fd, 0, kWaitingMarks, held, probes);
    std::vector<SeenWaiter> seen;
    seen.reserve(held.size());
    bool waiting = false;
    for (const long long byte : held) {
        const long long run = byte / kMarksOfAWaiter;
        // A waiter moving its mark holds two bytes of its run for a moment.
        if (std::any_of(seen.begin(), seen.end(), [run](const SeenWaiter& w) { return w.run == run; }))
            continue;
        const auto before =
            std::find_if(turns.seen.begin(), turns.seen.end(), [run](const SeenWaiter& w) { return w.run == run; });
        SeenWaiter waiter = before == turns.seen.end() ? SeenWaiter{run, byte, now, 0, {}, false} : *before;
        if (waiter.byte != byte) {
            waiter.byte = byte;
            waiter.byteSince = now;
        }
        if (lockFree && waiter.freeLooks++ == 0)
            waiter.firstFree = now;
        if (now - waiter.byteSince >= stale || (waiter.freeLooks >= kFreeLooks && now - waiter.firstFree >= grace))
            waiter.passedOver = true;
        waiting = waiting || !waiter.passedOver;
        seen.push_back(waiter);
    }
    // A waiter no longer standing is forgotten: its run may mark another waiter later.
    turns.seen = std::move(seen);
    return waiting;
}

}  // namespace

void attach(sqlite3* db, const QString& databaseFile)
{
#ifdef Q_OS_UNIX
    const QString file = databaseFile + QStringLiteral("-writers");
    QString reason;
    const int fd = ByteLocks::openSideFile(file, &reason);
    if (fd < 0) {
        sayUnusable(file, reason);
        return;
    }
    auto* turns = new TurnsFile;
    turns->fd = fd;
    sqlite3_set_clientdata(db, kTurnsKey, turns, [](void* data) { delete static_cast<TurnsFile*>(data); });
#else
    // No byte-range locks between processes here: saves wait without turns, and nothing is said.
    Q_UNUSED(db);
    Q_UNUSED(databaseFile);
#endif
}

WaitForWriteLock::WaitForWriteLock(sqlite3* db, int timeoutMs)
{
    TurnsFile* turns = turnsOf(db);
    if (!turns)
        return;
    const auto timeout = std::chrono::milliseconds(timeoutMs);
    const auto start = Clock::now();
    const auto until = start + timeout;
    // Letting others go takes at most half of the wait: the rest is left for the write lock itself.
    const auto giveWayUntil = start + timeout / 2;
    const auto grace = std::min<Clock::duration>(kFreeLockGrace, timeout / 4);
    // A waiter gives up after its busy time-out: a mark older than that is no waiting writer's either.
    const auto stale = std::min<Clock::duration>(kMarkStale, timeout);
    std::uniform_int_distribution<int> pause(100, 1000);
    for (auto now = start; now < giveWayUntil && othersWait(*turns, now, stale, grace, writeLockFree(db)); now = Clock::now())
        std::this_thread::sleep_for(std::chrono::microseconds(pause(turns->random)));
    // The run of bytes this wait marks in, chosen at random: another PC knows the waiter by it while the
    // mark moves.
    const long long run = std::uniform_int_distribution<long long>(0, kWaitingMarks / kMarksOfAWaiter - 1)(turns->random);
    const long long mark = run * kMarksOfAWaiter + std::uniform_int_distribution<long long>(0, kMarksOfAWaiter - 1)(turns->random);
    if (ByteLocks::setLock(turns->fd, ByteLocks::Lock::Shared, mark, 1)) {
        m_fd = turns->fd;
        m_mark = mark;
        m_markedAt = Clock::now().time_since_epoch().count();
        m_random = &turns->random;
        SqliteSupport::setWhileBusy(db, [this] { moveStaleMark(); });
        m_marking = db;
    }
    // The time given to others comes off the wait for the lock itself: a save waits the busy time-out in
    // all, however it was spent; what is left is counted in whole milliseconds up, so that the save never
    // gives up before the busy time-out.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left < timeoutMs) {
        SqliteSupport::setBusyTimeout(db, int(std::max<qint64>(left, 1)));
        m_db = db;
        m_timeoutMs = timeoutMs;
    }
}

void WaitForWriteLock::moveStaleMark()
{
    const auto now = Clock::now();
    if (now - Clock::time_point(Clock::duration(m_markedAt)) < kMarkLife)
        return;
    // The new mark is taken before the old one goes, so that the wait is announced all along.
    const long long run = m_mark / kMarksOfAWaiter;
    const long long mark = run * kMarksOfAWaiter + std::uniform_int_distribution<long long>(0, kMarksOfAWaiter - 1)(*m_random);
    if (mark == m_mark || !ByteLocks::setLock(m_fd, ByteLocks::Lock::Shared, mark, 1))
        return;
    ByteLocks::setLock(m_fd, ByteLocks::Lock::None, m_mark, 1);
    m_mark = mark;
    m_markedAt = now.time_since_epoch().count();
}

WaitForWriteLock::~WaitForWriteLock()
{
    if (m_marking)
        SqliteSupport::setWhileBusy(m_marking, {});
    if (m_fd >= 0)
        ByteLocks::setLock(m_fd, ByteLocks::Lock::None, m_mark, 1);
    if (m_db)
        SqliteSupport::setBusyTimeout(m_db, m_timeoutMs);
}

}  // namespace WriterTurns
