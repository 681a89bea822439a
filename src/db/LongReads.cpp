#include "db/LongReads.h"

#include <sqlite3.h>

#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "db/ByteLocks.h"
#include "db/EngineFiles.h"
#include "db/MarkRuns.h"
#include "db/SqliteSupport.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace LongReads {

namespace {

using Clock = std::chrono::steady_clock;

const char* const kReadersKey = "equip.longReads";

/// How often the beat looks at what the process does (at most as often as other processes can tell a mark
/// that moved).
constexpr Clock::duration kBeat = MarkRuns::kLeastMove;
/// How often a mark of this process moves while the process works: as often as the other processes need, who
/// pass a mark over once it has stood kMarkStandsMs, with room for a loaded PC's late beats. Each move is a
/// few questions to the system, each a round trip to the server over a share.
constexpr Clock::duration kMoveEvery = std::chrono::milliseconds(300);
/// How often a report of this process that holds the read lock looks whether a save of another PC asks it to
/// give way.
constexpr Clock::duration kGiveWayLooks = std::chrono::milliseconds(200);
/// The processor time the process must have spent (on any thread but the one moving the mark, outside
/// waits for the engine's locks) for the mark to move without a read: a process blocked or asleep spends
/// none.
constexpr double kWorkPerMoveMs = 1;
/// At most this many questions to the system in one look at the marks: over a share each mark found anew
/// takes a score of them.
constexpr int kMaxProbes = 256;
/// The engine's locks on a database file: its read lock, shared locks on 510 bytes from two bytes past
/// its pending byte at 1 GiB, and its write lock on the byte past the pending byte.
constexpr long long kEngineReadLockStart = 0x40000000LL + 2;
constexpr long long kEngineReadLockBytes = 510;
constexpr long long kEngineWriteLock = 0x40000000LL + 1;

/// The file's bytes: the first and the second byte; the reports' marks, and the notes of those seen
/// standing; past them the waiting savers' marks and their notes (as the builds before the watches lock
/// them); then the watches of the reports' marks and the pledges of their runs, and the savers' likewise.
constexpr long long kReadsBytes = static_cast<long long>(kReaderRuns) * kMarksOfAReader;
constexpr long long kReadsNotes = kFirstReaderMark + kReadsBytes;
constexpr int kSaverRuns = 256;
constexpr int kMarksOfASaver = 16;
constexpr long long kSaversBytes = static_cast<long long>(kSaverRuns) * kMarksOfASaver;
constexpr long long kFirstSaverMark = kReadsNotes + kReadsBytes;
constexpr long long kSaversNotes = kFirstSaverMark + kSaversBytes;
constexpr long long kReadsWatches = kSaversNotes + kSaversBytes;
constexpr long long kReadsPledges = kReadsWatches + kReadsBytes;
constexpr long long kSaversWatches = kReadsPledges + kReaderRuns;
constexpr long long kSaversPledges = kSaversWatches + kSaversBytes;
/// Past them, one byte for each run of the savers' marks for each request of a save whose turn is over, by a
/// lock on its run's byte: that reports give way (while it commits), and that the other saves hurry (while it
/// waits to commit).
constexpr long long kGiveWayFirst = kSaversPledges + kSaverRuns;
constexpr long long kHurryFirst = kGiveWayFirst + kSaverRuns;
constexpr MarkRuns::Area kReadsArea{kFirstReaderMark, kReaderRuns, kMarksOfAReader, kReadsNotes, kReadsWatches, kReadsPledges};
constexpr MarkRuns::Area kSaversArea{kFirstSaverMark, kSaverRuns, kMarksOfASaver, kSaversNotes, kSaversWatches, kSaversPledges};
constexpr std::chrono::milliseconds kMarkStands{kMarkStandsMs};
constexpr std::chrono::milliseconds kObeyGiveWay{kObeyGiveWayMs};
/// Where each process of this build says that it holds the engine's read lock on the database file, by a
/// mark of its own (ReadersFile::sayReadLock): at 64 KiB, well past the marks and their notes, and short of
/// the byte that the opening of the file tries (ByteLocks); the builds before these marks hold one byte of
/// the same bytes while they read, which never moves. Past them the notes, watches and pledges of the marks.
constexpr long long kReadLocksFirst = 64 * 1024;
constexpr int kReadLockRuns = 256;
constexpr int kMarksOfAReadLock = 16;
constexpr int kReadLockBytes = kReadLockRuns * kMarksOfAReadLock;
constexpr MarkRuns::Area kReadLocksArea{kReadLocksFirst,
                                        kReadLockRuns,
                                        kMarksOfAReadLock,
                                        kReadLocksFirst + kReadLockBytes,
                                        kReadLocksFirst + 2 * kReadLockBytes,
                                        kReadLocksFirst + 3 * kReadLockBytes};
/// How long the mark of the process's read lock stays after its last read: reads that follow one another
/// within it take it once. A mark that stays without a read moves no more: it is let go well before other
/// processes could see it stand (kMarkStandsMs), and a save of another PC that sees it new asks the engine
/// rather than waiting for it.
constexpr Clock::duration kLetGoReadLockMark = std::chrono::milliseconds(400);
/// How often the beat looks for a mark while it holds none: one taken without its lock wakes it, unless the
/// beat was just about to wait.
constexpr Clock::duration kIdleBeat = std::chrono::milliseconds(200);

/// The processor time, in milliseconds, that the process has spent on every thread but the calling one.
double othersWorkMs()
{
#ifdef Q_OS_UNIX
    timespec process{};
    timespec thread{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &thread);
    return double(process.tv_sec - thread.tv_sec) * 1e3 + double(process.tv_nsec - thread.tv_nsec) / 1e6;
#else
    return 0;
#endif
}

/// Whether the process reads, beat after beat of the thread that moves its reads' mark (that thread only).
///
/// It reads while a read of the engine on a database file is under way (a page that a slow disk or share
/// is seconds in answering costs no processor time) or has begun since the mark last moved, and while it
/// works out its figures between its reads: kWorkPerMoveMs of processor time on its other threads. Time
/// spent over a beat in which the engine was refused a lock on a database file does not count: the
/// engine's busy wait for another's lock spends some in its tries, and a read that waits for another PC's
/// lock does not go on (that PC's save may wait for this report). A process frozen (the beat's thread with
/// it), or blocked in something other than reading (a window of its own), neither reads nor works.
class ReadsGoOn {
public:
    ReadsGoOn() : m_last(now()), m_begunAtMove(m_last.reads.begun) {}

    /// At a beat: whether the process read since the mark last moved.
    bool beat()
    {
        const Counts counts = now();
        if (counts.locksRefused == m_last.locksRefused)
            m_workMs += counts.workMs - m_last.workMs;
        m_last = counts;
        return counts.reads.underWay > 0 || counts.reads.begun != m_begunAtMove || m_workMs >= kWorkPerMoveMs;
    }
    /// The mark moved.
    void moved()
    {
        m_workMs = 0;
        m_begunAtMove = m_last.reads.begun;
    }

private:
    struct Counts {
        double workMs = 0;
        EngineFiles::Reads reads;
        quint64 locksRefused = 0;
    };
    static Counts now() { return Counts{othersWorkMs(), EngineFiles::reads(), EngineFiles::locksRefused()}; }

    Counts m_last;
    quint64 m_begunAtMove = 0;
    /// The processor time spent since the mark last moved, outside beats with locks refused.
    double m_workMs = 0;
};

/// A descriptor of the database file, to ask the system about other processes' locks on it. It is never
/// closed: closing any descriptor of a file lets go of every lock the process holds on the file, the
/// engine's own among them. One for each file asked about, opened at the first question; -1 when the
/// file does not open.
int descriptorOf(const QByteArray& path)
{
#ifdef Q_OS_UNIX
    struct stat named {};
    if (::stat(path.constData(), &named) != 0)
        return -1;
    static std::mutex lock;
    static std::map<std::pair<dev_t, ino_t>, int> opened;
    const std::lock_guard<std::mutex> guard(lock);
    if (const auto known = opened.find({named.st_dev, named.st_ino}); known != opened.end())
        return known->second;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return -1;  // a descriptor that fstat refuses is left open rather than closed (see above)
    opened[{st.st_dev, st.st_ino}] = fd;
    // Another file put in its place between the two looks is kept for its own questions.
    return st.st_dev == named.st_dev && st.st_ino == named.st_ino ? fd : -1;
#else
    Q_UNUSED(path);
    return -1;
#endif
}

/// The connections of this process that read for a report now (ReadsForAReport), and whether the reports of
/// this process give way.
struct ReportReads {
    std::mutex lock;
    std::vector<sqlite3*> connections;
};

ReportReads& reportReads()
{
    static ReportReads reads;
    return reads;
}

std::atomic<quint64> s_timesGivenWay{0};
std::atomic<bool> s_givingWay{false};
/// Whether the reports of this process give way to the saves that ask (ObeyNoMore).
std::atomic<bool> s_obeying{true};

/// The reports of this process give way: every statement that reads for them is interrupted (again at each
/// beat while a save asks, for one that began since).
void giveWay()
{
    ++s_timesGivenWay;
    s_givingWay = true;
    ReportReads& reads = reportReads();
    const std::lock_guard<std::mutex> guard(reads.lock);
    for (sqlite3* db : reads.connections)
        sqlite3_interrupt(db);
}

/// How many tries for the write lock the thread makes now (TriesForTheWriteLock).
thread_local int t_triesForTheWriteLock = 0;

/// The file of the program's connection, which the reads of every connection of the process ask whether a
/// save of another PC commits (SqliteSupport::CommittingSaves).
std::mutex s_programFileLock;
ReadersFile* s_programFile = nullptr;

void forgetProgramFile(ReadersFile* file)
{
    const std::lock_guard<std::mutex> guard(s_programFileLock);
    if (s_programFile == file)
        s_programFile = nullptr;
}

/// A child forked from the process begins with no program's file and no reads of a report: what the
/// parent's threads held of their mutexes at the fork is let go.
void forgetAtFork()
{
#ifdef Q_OS_UNIX
    static std::once_flag once;
    std::call_once(once, [] {
        ::pthread_atfork(
            [] {
                s_programFileLock.lock();
                reportReads().lock.lock();
            },
            [] {
                reportReads().lock.unlock();
                s_programFileLock.unlock();
            },
            [] {
                reportReads().lock.unlock();
                s_programFileLock.unlock();
                s_programFile = nullptr;
                reportReads().connections.clear();
                s_givingWay = false;
            });
    });
#endif
}

/// Another process's mark as this process saw it, and whether it was ever seen to move: its holder worked
/// since this process first saw it.
struct SeenMark : MarkRuns::Standing {
    bool seenMoving = false;
    int looks = 0;
};

/// The marks of one kind of other processes as this process saw them, and when it looked last (the
/// program's thread only).
struct Looks {
    std::vector<SeenMark> seen;
    Clock::time_point lastLook;

    /// Looks again at `now`.
    void look(int fd, const MarkRuns::Area& area, Clock::time_point now)
    {
        seen = MarkRuns::lookAgain(fd, area, seen, lastLook, now, kMarkStands, kMaxProbes);
        lastLook = now;
        for (SeenMark& mark : seen)
            mark.seenMoving = mark.seenMoving || (mark.looks++ > 0 && mark.moved);
    }

    /// Looks again at `now`; true while one of the marks does not stand.
    bool liveMark(int fd, const MarkRuns::Area& area, Clock::time_point now)
    {
        look(fd, area, now);
        return std::any_of(seen.begin(), seen.end(), [](const SeenMark& mark) { return !mark.stands; });
    }
};

}  // namespace

/// The file's descriptor and this process's marks on it. The marks are taken, moved and let go under
/// `lock`: they move on a thread of their own (the beat, made at the first mark and ended with the file),
/// the reads' mark while the process works, the waiting saver's while the process runs, and the mark of
/// the process's read lock while the process reads (under `readLockLock` as well).
struct ReadersFile {
    int fd = -1;
    QByteArray databaseFile;
    /// How many holds of this process stand on each mark (the locks of one process on one byte are one
    /// lock: the last hold lets it go), and how many saves of its own are open.
    int held[2] = {0, 0};
    int saving = 0;
    std::mutex lock;
    std::condition_variable wake;
    MarkRuns::OwnMark readsMark;
    MarkRuns::OwnMark saverMark;
    /// When they last moved (or were taken: a new mark moves at the first beat that finds the process at work).
    Clock::time_point readsMoved;
    Clock::time_point saverMoved;
    bool firstByte = false;
    bool secondByte = false;
    /// The beat, and whether it is to end.
    std::thread beat;
    bool ending = false;
    std::minstd_rand random{std::random_device{}()};
    /// The other processes' reports' marks as this process's saves saw them, their savers' marks as its
    /// reports saw them, and the marks of their read locks as its saves saw them.
    Looks reads;
    Looks savers;
    Looks readLocks;
    /// The requests of the saves of this process whose turn is over (Request), how many of its saves make
    /// each, and the byte that makes it (-1: none).
    int asking[2] = {0, 0};
    long long askingByte[2] = {-1, -1};
    /// Since when this process sees the save of each savers' run ask reports to give way (under `lock`).
    std::map<long long, Clock::time_point> giveWaySeen;
    Clock::time_point lastGiveWayLook;
    /// The mark that says that this process holds the engine's read lock on the database file (taken, moved
    /// and let go under `readLockLock`, and said held in `readLockMarked` as well), whether a connection of the
    /// process holds the lock now for a read, and since when none does (steady clock ticks). The calls that
    /// tell (on the threads of the connections, one at a time) take the mutex only to take the mark, so that a
    /// move over a slow share holds up no read of the process.
    std::mutex readLockLock;
    MarkRuns::OwnMark readLockMark;
    std::atomic<bool> readLockMarked{false};
    std::minstd_rand readLockRandom{std::random_device{}()};
    std::atomic<bool> readLockHeld{false};
    std::atomic<Clock::rep> readLockFreeSince{0};
    std::unique_ptr<EngineFiles::ReadLockWatch> readLockWatch;

    /// The process that made the file: a child forked from it has none of its threads nor locks.
    const pid_t madeBy = ::getpid();

    ~ReadersFile()
    {
        if (::getpid() != madeBy) {
            // The parent's beat is no thread of this process, and what it held of the mutexes and of the
            // condition it waited on was held there: they are made anew, untouched, before they go.
            new (&beat) std::thread();
            new (&wake) std::condition_variable();
            new (&lock) std::mutex();
            new (&readLockLock) std::mutex();
            new (&beatLock) std::mutex();
            readLockWatch.reset();
            ByteLocks::closeSideFile(fd);
            return;
        }
        forgetProgramFile(this);
        readLockWatch.reset();
        stopAnnouncing();
        stopSayingWaits();
        {
            const std::lock_guard<std::mutex> guard(lock);
            ending = true;
        }
        wake.notify_all();
        if (beat.joinable())
            beat.join();
        ByteLocks::closeSideFile(fd);
    }

    /// Says that this process holds the engine's read lock on the database file, or no longer: for every
    /// connection of the process together, from before the first takes it to after the last let go of it
    /// (EngineFiles::ReadLockWatch, whose calls come one at a time). Over a share that names this process's
    /// own locks, another process's read lock cannot be told from this one's while this one's connection
    /// holds it too (as a save does from its start): another process of this build that reads is known by
    /// its mark instead. The mark is taken on a byte of a run that no other process marks, chosen at random
    /// when the process begins to read, in a few questions to the system, and held while its reads follow one
    /// another: the beat lets go of it once the process has read nothing for kLetGoReadLockMark, and moves it
    /// while a read lasts (a read is under way, and the process reads or works), so that a save of another PC
    /// tells a read that goes on from one whose PC stands frozen in it. The program's tries for the write lock
    /// (a save that begins, and takes the read lock for a moment at each try) are no read (TriesForTheWriteLock).
    void sayReadLock(bool holds)
    {
        if (!holds) {
            readLockFreeSince = Clock::now().time_since_epoch().count();
            readLockHeld = false;
            return;
        }
        if (t_triesForTheWriteLock > 0)
            return;
        readLockHeld = true;
        if (readLockMarked)
            return;
        const std::lock_guard<std::mutex> guard(readLockLock);
        if (!readLockMark.held() && readLockMark.takeAnywhere(fd, kReadLocksArea, readLockRandom)) {
            readLockMarked = true;
            beatOn();
        }
    }

    /// Takes the marks of this process's reads, and moves the moving one while the process works.
    void announce()
    {
        const std::lock_guard<std::mutex> guard(lock);
        firstByte = ByteLocks::setLock(fd, ByteLocks::Lock::Shared, int(Mark::Reads), 1);
        if (readsMark.take(fd, kReadsArea, random)) {
            readsMoved = Clock::now() - kMoveEvery;
            beatOn();
        }
    }

    /// Lets go of the marks of this process's reads.
    void stopAnnouncing()
    {
        const std::lock_guard<std::mutex> guard(lock);
        readsMark.release();
        if (firstByte)
            ByteLocks::setLock(fd, ByteLocks::Lock::None, int(Mark::Reads), 1);
        firstByte = false;
    }

    /// Takes the marks of a save of this process that waits, and moves the moving one while the process
    /// runs; false when the system takes neither.
    bool sayWaits()
    {
        const std::lock_guard<std::mutex> guard(lock);
        secondByte = ByteLocks::setLock(fd, ByteLocks::Lock::Shared, int(Mark::SaveWaits), 1);
        const bool marked = saverMark.take(fd, kSaversArea, random);
        if (marked) {
            saverMoved = Clock::now() - kMoveEvery;
            beatOn();
        }
        return marked || secondByte;
    }

    void stopSayingWaits()
    {
        const std::lock_guard<std::mutex> guard(lock);
        ask(Request::GiveWay, false);
        ask(Request::Hurry, false);
        saverMark.release();
        if (secondByte)
            ByteLocks::setLock(fd, ByteLocks::Lock::None, int(Mark::SaveWaits), 1);
        secondByte = false;
    }

    /// Under `lock`: makes the request on the byte of the saver's mark's run (or no longer, `asks` false);
    /// moved when the mark moved to another run.
    void ask(Request request, bool asks)
    {
        const long long first = request == Request::GiveWay ? kGiveWayFirst : kHurryFirst;
        const long long byte = asks && saverMark.held() ? first + kSaversArea.runOf(saverMark.byte()) : -1;
        long long& held = askingByte[int(request)];
        if (byte == held)
            return;
        if (byte >= 0 && !ByteLocks::setLock(fd, ByteLocks::Lock::Shared, byte, 1))
            return;
        if (held >= 0)
            ByteLocks::setLock(fd, ByteLocks::Lock::None, held, 1);
        held = byte;
    }

    /// Under `lock`: whether a save of another process whose turn is over waits to commit or commits (its
    /// saver's mark moves): the saves of this process hurry then. One question to the system while none does.
    bool othersHurry(Clock::time_point now)
    {
        if (!ByteLocks::heldByAnother(fd, kGiveWayFirst, 2 * kSaverRuns))
            return false;
        savers.look(fd, kSaversArea, now);
        return std::any_of(savers.seen.begin(), savers.seen.end(), [&](const SeenMark& mark) {
            return !mark.stands
                   && (ByteLocks::heldByAnother(fd, kHurryFirst + mark.run, 1)
                       || ByteLocks::heldByAnother(fd, kGiveWayFirst + mark.run, 1));
        });
    }

    /// Under `lock`: whether a save of another process asks reports to give way now: the byte of a run whose
    /// saver's mark moves is held, and has not been held longer than this process obeys it. One question to
    /// the system while none asks.
    bool askedToGiveWay(Clock::time_point now)
    {
        if (!ByteLocks::heldByAnother(fd, kGiveWayFirst, kSaverRuns)) {
            giveWaySeen.clear();
            return false;
        }
        savers.look(fd, kSaversArea, now);
        std::map<long long, Clock::time_point> seen;
        bool asked = false;
        for (const SeenMark& mark : savers.seen) {
            if (mark.stands || !ByteLocks::heldByAnother(fd, kGiveWayFirst + mark.run, 1))
                continue;
            const auto before = giveWaySeen.find(mark.run);
            const Clock::time_point since = before != giveWaySeen.end() ? before->second : now;
            seen[mark.run] = since;
            asked = asked || now - since < kObeyGiveWay;
        }
        giveWaySeen.swap(seen);
        return asked;
    }

    /// Makes the beat if there is none yet, and wakes it (a mark was taken).
    void beatOn()
    {
        {
            const std::lock_guard<std::mutex> guard(beatLock);
            if (!beat.joinable())
                beat = std::thread([this] { beatWhileMarked(); });
        }
        wake.notify_all();
    }
    /// Guards the making of the beat, which a read's first lock may ask for on any thread.
    std::mutex beatLock;

    bool anyMark() const { return readsMark.held() || saverMark.held() || readLockMarked; }

    /// The beat: moves the marks, beat after beat, while one is held, and waits for one otherwise, until the
    /// file ends.
    void beatWhileMarked()
    {
        std::unique_lock<std::mutex> guard(lock);
        ReadsGoOn reading;
        auto readLockMoved = Clock::now();
        while (!ending) {
            // Woken at once where a mark is taken under `lock`; the mark of the read lock is taken without it,
            // and is found at the next beat.
            wake.wait_for(guard, anyMark() ? kBeat : kIdleBeat);
            if (ending)
                break;
            const bool reads = reading.beat();
            const auto now = Clock::now();
            bool moved = false;
            if (readsMark.held() && now - readsMoved >= kMoveEvery && reads && readsMark.move(random)) {
                moved = true;
                readsMoved = now;
            }
            if (saverMark.held() && now - saverMoved >= kMoveEvery && saverMark.move(random)) {
                saverMoved = now;
                for (const Request request : {Request::GiveWay, Request::Hurry}) {
                    if (asking[int(request)] > 0)
                        ask(request, true);
                }
            }
            {
                const std::lock_guard<std::mutex> told(readLockLock);
                const Clock::time_point freeSince{Clock::duration(readLockFreeSince.load())};
                if (readLockMark.held() && !readLockHeld && now - freeSince >= kLetGoReadLockMark) {
                    readLockMark.release();
                    readLockMarked = false;
                } else if (readLockMark.held() && readLockHeld && now - readLockMoved >= kMoveEvery && reads
                           && readLockMark.move(readLockRandom)) {
                    moved = true;
                    readLockMoved = now;
                }
            }
            if (moved)
                reading.moved();
            // A report of this process that holds the read lock gives way to a save of another PC that asks, for
            // as long as its run obeys.
            if (readsMark.held() && readLockHeld && s_obeying && now - lastGiveWayLook >= kGiveWayLooks) {
                lastGiveWayLook = now;
                if (askedToGiveWay(now))
                    giveWay();
            }
        }
    }
};

namespace {

ReadersFile* fileOf(sqlite3* db)
{
    return db ? static_cast<ReadersFile*>(sqlite3_get_clientdata(db, kReadersKey)) : nullptr;
}

/// What is known of other processes' hold of the engine's lock on `length` bytes from `start` of the
/// database file `path`: where the system names this process's own locks as well, nothing while this
/// process holds the lock itself (its connection in a transaction, a report's connection that reads). A
/// file that does not open is held by no one.
ByteLocks::Others engineLockOfAnother(const QByteArray& path, long long start, long long length)
{
    const int fd = descriptorOf(path);
    return fd >= 0 ? ByteLocks::othersOn(fd, start, length) : ByteLocks::Others::Free;
}

}  // namespace

void attach(sqlite3* db, const QString& databaseFile, bool warn)
{
    // Where the file cannot serve, saves commit as they would without it.
    const QString path = databaseFile + QStringLiteral("-readers");
    const int fd =
        warn ? ByteLocks::openSideFileOrSay(path, QStringLiteral("여러 PC의 보고서와 저장을 맞추는 파일을 쓸 수 없습니다."),
                                            QStringLiteral("보고서와 저장은 다른 PC와 맞추지 않고 계속합니다. 이 파일을 "
                                                           "지우면 다음 실행부터 다시 맞춥니다."))
             : ByteLocks::openSideFile(path);
    if (fd < 0)
        return;
    auto* file = new ReadersFile;
    file->fd = fd;
    file->databaseFile = QFile::encodeName(databaseFile);
    file->readLockWatch =
        std::make_unique<EngineFiles::ReadLockWatch>(databaseFile, [file](bool holds) { file->sayReadLock(holds); });
    sqlite3_set_clientdata(db, kReadersKey, file, [](void* data) { delete static_cast<ReadersFile*>(data); });
    forgetAtFork();
    {
        const std::lock_guard<std::mutex> guard(s_programFileLock);
        s_programFile = file;
    }
    SqliteSupport::setCommittingSaves(
        SqliteSupport::CommittingSaves{[](sqlite3* reader) { return givingWay(reader); },
                                       [] {
                                           const std::lock_guard<std::mutex> guard(s_programFileLock);
                                           if (!s_programFile)
                                               return false;
                                           const std::lock_guard<std::mutex> looking(s_programFile->lock);
                                           return s_programFile->askedToGiveWay(Clock::now());
                                       }});
}

Hold::Hold(sqlite3* db, Mark mark) : m_mark(mark)
{
    ReadersFile* file = fileOf(db);
    if (!file)
        return;
    if (mark == Mark::Reads) {
        if (file->held[int(mark)]++ == 0 && file->saving == 0)
            file->announce();
    } else if (file->held[int(mark)] > 0 || file->sayWaits()) {
        ++file->held[int(mark)];
    } else {
        return;
    }
    m_file = file;
}

Hold::~Hold()
{
    if (!m_file || --m_file->held[int(m_mark)] > 0)
        return;
    if (m_mark == Mark::SaveWaits)
        m_file->stopSayingWaits();
    else if (m_file->saving == 0)
        m_file->stopAnnouncing();
}

OwnSave::OwnSave(sqlite3* db) : m_file(fileOf(db))
{
    if (m_file && m_file->saving++ == 0 && m_file->held[int(Mark::Reads)] > 0)
        m_file->stopAnnouncing();
}

OwnSave::~OwnSave()
{
    if (m_file && --m_file->saving == 0 && m_file->held[int(Mark::Reads)] > 0)
        m_file->announce();
}

bool ofAnother(sqlite3* db, Mark mark)
{
    const ReadersFile* file = fileOf(db);
    // The locks of this process never count: where the system names them too, ByteLocks leaves them out
    // (and a byte this process holds itself counts as no other's).
    return file && ByteLocks::heldByAnother(file->fd, int(mark), 1);
}

namespace {

/// The marks of an area of other processes as a save sees them now.
OthersReports judged(ReadersFile& file, Looks& looks, const MarkRuns::Area& area)
{
    const std::lock_guard<std::mutex> guard(file.lock);
    looks.look(file.fd, area, Clock::now());
    OthersReports reports;
    for (const SeenMark& mark : looks.seen) {
        if (mark.stands) {
            reports.standing = true;
            reports.standingRuns.push_back(mark.run);
        } else if (mark.seenMoving) {
            reports.working = true;
            reports.workingRuns.push_back(mark.run);
        } else {
            reports.undecided = true;
        }
    }
    return reports;
}

}  // namespace

OthersReports othersReads(sqlite3* db)
{
    ReadersFile* file = fileOf(db);
    return file ? judged(*file, file->readLocks, kReadLocksArea) : OthersReports{};
}

OthersReports othersReports(sqlite3* db)
{
    ReadersFile* file = fileOf(db);
    if (!file)
        return {};
    OthersReports reports = judged(*file, file->reads, kReadsArea);
    // A holder of the first byte whose reads no mark shows is a report of a build before the marks, which
    // is waited for while it reads; where whether another reads cannot be told, while it holds the byte, as
    // the builds before the marks waited for it.
    reports.marksTheFirstByte =
        !reports.anyMark() && ofAnother(db, Mark::Reads)
        && engineLockOfAnother(file->databaseFile, kEngineReadLockStart, kEngineReadLockBytes) != ByteLocks::Others::Free;
    return reports;
}

ByteLocks::Others readLockOfAnother(sqlite3* db, const OthersReports& reads)
{
    // Asked of the database file itself, whether or not the file of the marks serves.
    const char* const name = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (!name || !*name)
        return ByteLocks::Others::Free;
    const ByteLocks::Others others = engineLockOfAnother(QByteArray(name), kEngineReadLockStart, kEngineReadLockBytes);
    // Where the system cannot tell another's lock from this process's own, a process of this build that
    // reads on says so by its mark, which moves; one that is new or stands (a read that has just begun, or
    // that ended a moment ago, or whose PC stands frozen in a read or just after one) may or may not hold the
    // lock, and one of an earlier build is still not known.
    if (others == ByteLocks::Others::NotKnown && reads.working)
        return ByteLocks::Others::Hold;
    return others;
}

bool letWaitingSaversGo(sqlite3* db)
{
    ReadersFile* file = fileOf(db);
    if (!file)
        return false;
    // A holder of the second byte whose wait no mark shows is a save of a build before the marks, which
    // is let go first while it holds the write lock; where whether another holds that cannot be told, while
    // it holds the byte, as the builds before the marks let it go.
    const auto saversWait = [&](Clock::time_point now) {
        const std::lock_guard<std::mutex> guard(file->lock);
        return file->savers.liveMark(file->fd, kSaversArea, now)
               || (file->savers.seen.empty() && ofAnother(db, Mark::SaveWaits)
                   && engineLockOfAnother(file->databaseFile, kEngineWriteLock, 1) != ByteLocks::Others::Free);
    };
    const auto asked = [&](Clock::time_point now) {
        const std::lock_guard<std::mutex> guard(file->lock);
        return file->askedToGiveWay(now);
    };
    // The last look is made when the time is up, so that a mark seen first at the first look and standing
    // since is found standing then (and noted for the others). A save that asks reports to give way is waited
    // for as long as it is obeyed: it commits as soon as none reads.
    const auto start = Clock::now();
    bool waited = false;
    for (auto now = start; (saversWait(now) && now - start < std::chrono::milliseconds(kLetSaversGoMs))
                           || (now - start < kObeyGiveWay && asked(now));
         now = Clock::now()) {
        waited = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return waited;
}

bool othersHurry(sqlite3* db)
{
    ReadersFile* file = fileOf(db);
    if (!file)
        return false;
    const std::lock_guard<std::mutex> guard(file->lock);
    return file->othersHurry(Clock::now());
}

Ask::Ask(sqlite3* db, Request request) : m_file(fileOf(db)), m_request(request)
{
    if (!m_file)
        return;
    const std::lock_guard<std::mutex> guard(m_file->lock);
    if (m_file->asking[int(request)]++ == 0)
        m_file->ask(request, true);
}

Ask::~Ask()
{
    if (!m_file)
        return;
    const std::lock_guard<std::mutex> guard(m_file->lock);
    if (--m_file->asking[int(m_request)] == 0)
        m_file->ask(m_request, false);
}

ObeyNoMore::ObeyNoMore()
{
    s_obeying = false;
}

ObeyNoMore::~ObeyNoMore()
{
    s_obeying = true;
}

ReadsForAReport::ReadsForAReport(sqlite3* db) : m_db(db)
{
    ReportReads& reads = reportReads();
    const std::lock_guard<std::mutex> guard(reads.lock);
    reads.connections.push_back(db);
    // A report that gives way reads nothing more, on whatever connection.
    if (s_givingWay)
        sqlite3_interrupt(db);
}

ReadsForAReport::~ReadsForAReport()
{
    ReportReads& reads = reportReads();
    const std::lock_guard<std::mutex> guard(reads.lock);
    if (const auto at = std::find(reads.connections.begin(), reads.connections.end(), m_db); at != reads.connections.end())
        reads.connections.erase(at);
}

TriesForTheWriteLock::TriesForTheWriteLock()
{
    ++t_triesForTheWriteLock;
}

TriesForTheWriteLock::~TriesForTheWriteLock()
{
    --t_triesForTheWriteLock;
}

quint64 timesGivenWay()
{
    return s_timesGivenWay.load();
}

bool givingWay(sqlite3* db)
{
    if (!s_givingWay)
        return false;
    ReportReads& reads = reportReads();
    const std::lock_guard<std::mutex> guard(reads.lock);
    return std::find(reads.connections.begin(), reads.connections.end(), db) != reads.connections.end();
}

void waitWhileAskedToGiveWay(sqlite3* db)
{
    if (ReadersFile* file = fileOf(db)) {
        const auto start = Clock::now();
        for (auto now = start; now - start < kObeyGiveWay; now = Clock::now()) {
            {
                // The saves that wait together with the one that asked hurry behind it: the report gives way
                // once for them all.
                const std::lock_guard<std::mutex> guard(file->lock);
                if (!file->askedToGiveWay(now) && !file->othersHurry(now))
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    s_givingWay = false;
}

void stopGivingWay()
{
    s_givingWay = false;
}

}  // namespace LongReads
