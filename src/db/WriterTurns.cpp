#include "db/WriterTurns.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <thread>
#include <vector>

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
/// A waiter that stands while this process finds the write lock free at kFreeLooks looks at least does not
/// take its turn: a waiter polls the lock every few milliseconds at most, and takes it when it finds it
/// free. (Between two other writers' turns the lock lies free for a moment only: the looks count those
/// moments too.) It is let go once the lock has been free kFreeLockGrace since the first of those looks
/// when its mark moved meanwhile (its writer ran, and did not take the lock), kStillGrace when it did not:
/// it may be frozen, or only not yet run again on a busy PC.
constexpr std::chrono::milliseconds kFreeLockGrace{50};
constexpr std::chrono::milliseconds kStillGrace{200};
constexpr int kFreeLooks = 20;
/// At most this many questions to the system in one look at the marks: over a share each mark found anew
/// takes a score of them.
constexpr int kMaxProbes = 256;
/// The waiters' marks; past them the notes of those seen standing (as the builds before the watches lock
/// them), then the watches of the marks and the pledges of their runs.
constexpr int kWaiterRuns = kWaitingMarks / kMarksOfAWaiter;
constexpr MarkRuns::Area kWaitersArea{0, kWaiterRuns, kMarksOfAWaiter, kWaitingMarks, 2 * kWaitingMarks, 3 * kWaitingMarks};

/// A waiter of another process seen (its run of bytes marked in every look of this process), the byte of its
/// mark and since when that stands, and whether it holds this process back no longer.
struct SeenWaiter : MarkRuns::Standing {
    /// The looks that found the write lock free while the waiter stood, and the first of them.
    int freeLooks = 0;
    Clock::time_point firstFree;
    /// Whether its mark moved since the first of those looks.
    bool movedWhileFree = false;
    bool passedOver = false;
};

struct TurnsFile {
    int fd = -1;
    std::vector<SeenWaiter> seen;
    Clock::time_point lastLook;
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

/// Looks at the marks of other processes and notes their waiters (by the run of bytes each marks in) and
/// since when each mark stands on its byte; a mark that has stood too long on one byte (its writer no
/// longer moves it) is passed over, and so is a waiter that does not take the write lock this process finds
/// free (lockFree, asked only where a waiter is seen: on a share each question is a round trip) time and
/// again. True while a waiter that is not passed over stands.
bool othersWait(TurnsFile& turns, Clock::time_point now, Clock::duration stale, Clock::duration grace, Clock::duration stillGrace,
                const std::function<bool()>& isLockFree)
{
    // A mark that stood its half second is noted for the other processes; one that stood for a shorter
    // busy time-out is passed over by this process alone.
    turns.seen = MarkRuns::lookAgain(turns.fd, kWaitersArea, turns.seen, turns.lastLook, now, kMarkStale, kMaxProbes);
    turns.lastLook = now;
    bool waiting = false;
    const bool lockFree = !turns.seen.empty() && isLockFree();
    for (SeenWaiter& waiter : turns.seen) {
        waiter.movedWhileFree = waiter.movedWhileFree || (waiter.moved && waiter.freeLooks > 0);
        if (lockFree && waiter.freeLooks++ == 0)
            waiter.firstFree = now;
        const Clock::duration freeFor = waiter.movedWhileFree ? grace : stillGrace;
        if (waiter.stands || now - waiter.since >= stale || (waiter.freeLooks >= kFreeLooks && now - waiter.firstFree >= freeFor))
            waiter.passedOver = true;
        waiting = waiting || !waiter.passedOver;
    }
    return waiting;
}

}  // namespace

void attach(sqlite3* db, const QString& databaseFile)
{
#ifdef Q_OS_UNIX
    const int fd = ByteLocks::openSideFileOrSay(
        databaseFile + QStringLiteral("-writers"), QStringLiteral("여러 PC의 저장 차례를 맞추는 파일을 쓸 수 없습니다."),
        QStringLiteral("저장은 차례를 맞추지 않고 계속합니다. 이 파일을 지우면 다음 실행부터 다시 차례를 맞춥니다."));
    if (fd < 0)
        return;
    auto* turns = new TurnsFile;
    turns->fd = fd;
    sqlite3_set_clientdata(db, kTurnsKey, turns, [](void* data) { delete static_cast<TurnsFile*>(data); });
#else
    // No byte-range locks between processes here: saves wait without turns, and nothing is said.
    Q_UNUSED(db);
    Q_UNUSED(databaseFile);
#endif
}

WaitForWriteLock::WaitForWriteLock(sqlite3* db, int timeoutMs, std::function<void()> meanwhile)
    : m_meanwhile(std::move(meanwhile))
{
    TurnsFile* turns = turnsOf(db);
    if (!turns) {
        if (m_meanwhile) {
            SqliteSupport::setWhileBusy(db, [this] { m_meanwhile(); });
            m_marking = db;
        }
        return;
    }
    const auto timeout = std::chrono::milliseconds(timeoutMs);
    const auto start = Clock::now();
    const auto until = start + timeout;
    // Letting others go takes at most half of the wait: the rest is left for the write lock itself.
    const auto giveWayUntil = start + timeout / 2;
    const auto grace = std::min<Clock::duration>(kFreeLockGrace, timeout / 4);
    const auto stillGrace = std::min<Clock::duration>(kStillGrace, timeout / 4);
    // A waiter gives up after its busy time-out: a mark older than that is no waiting writer's either.
    const auto stale = std::min<Clock::duration>(kMarkStale, timeout);
    std::uniform_int_distribution<int> pause(100, 1000);
    for (auto now = start;
         now < giveWayUntil && othersWait(*turns, now, stale, grace, stillGrace, [db] { return writeLockFree(db); });
         now = Clock::now())
        std::this_thread::sleep_for(std::chrono::microseconds(pause(turns->random)));
    // The run of bytes this wait marks in, chosen at random: another PC knows the waiter by it while the
    // mark moves.
    if (m_mark.take(turns->fd, kWaitersArea, turns->random)) {
        m_markedAt = Clock::now().time_since_epoch().count();
        m_random = &turns->random;
    }
    if (m_mark.held() || m_meanwhile) {
        SqliteSupport::setWhileBusy(db, [this] {
            if (m_mark.held())
                moveStaleMark();
            if (m_meanwhile)
                m_meanwhile();
        });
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
    if (m_mark.move(*m_random))
        m_markedAt = now.time_since_epoch().count();
}

WaitForWriteLock::~WaitForWriteLock()
{
    if (m_marking)
        SqliteSupport::setWhileBusy(m_marking, {});
    m_mark.release();
    if (m_db)
        SqliteSupport::setBusyTimeout(m_db, m_timeoutMs);
}

}  // namespace WriterTurns
