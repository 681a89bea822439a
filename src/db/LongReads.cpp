#include "db/LongReads.h"

#include <sqlite3.h>

#include <QFile>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "db/ByteLocks.h"
#include "db/EngineFiles.h"
#include "db/MarkRuns.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace LongReads {

namespace {

using Clock = std::chrono::steady_clock;

const char* const kReadersKey = "equip.longReads";

/// How often the mark of this process's reads moves while the process reads (at most as often as other
/// processes can tell).
constexpr Clock::duration kBeat = MarkRuns::kLeastMove;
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
constexpr MarkRuns::Area kReadsArea{kFirstReaderMark, kReaderRuns, kMarksOfAReader, kReadsNotes, kReadsWatches, kReadsPledges};
constexpr MarkRuns::Area kSaversArea{kFirstSaverMark, kSaverRuns, kMarksOfASaver, kSaversNotes, kSaversWatches, kSaversPledges};
constexpr std::chrono::milliseconds kMarkStands{kMarkStandsMs};
/// Where each process of this build says that it holds the engine's read lock on the database file, by a
/// shared lock on one byte of its own (ReadersFile::sayReadLock): at 64 KiB, well past the marks and their
/// notes, and short of the byte that the opening of the file tries (ByteLocks).
constexpr long long kReadLocksFirst = 64 * 1024;
constexpr int kReadLockBytes = 4096;
/// How many bytes a process tries, at random, for one that no other holds.
constexpr int kReadLockTries = 8;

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
/// `lock`: they move on a thread of their own, the reads' mark while the process works, the waiting
/// saver's while the process runs.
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
    bool firstByte = false;
    bool secondByte = false;
    bool beating = false;
    std::thread beat;
    std::minstd_rand random{std::random_device{}()};
    /// The other processes' reports' marks as this process's saves saw them, and their savers' marks as
    /// its reports saw them.
    Looks reads;
    Looks savers;
    /// The byte that says that this process holds the engine's read lock (-1 until it is first said), and
    /// what tells this file so.
    long long readLockByte = -1;
    std::minstd_rand readLockRandom{std::random_device{}()};
    std::unique_ptr<EngineFiles::ReadLockWatch> readLockWatch;

    ~ReadersFile()
    {
        readLockWatch.reset();
        stopAnnouncing();
        stopSayingWaits();
        ByteLocks::closeSideFile(fd);
    }

    /// Says that this process holds the engine's read lock on the database file, or no longer: for every
    /// connection of the process together, from before the first takes it to after the last let go of it
    /// (EngineFiles::ReadLockWatch, whose calls come one at a time). Over a share that names this process's
    /// own locks, another process's read lock cannot be told from this one's while this one's connection
    /// holds it too (as a save does from its start): another process of this build that reads is known by
    /// its byte instead. The byte is one that no other process held when it was first said (two processes
    /// on one byte would each leave the other's out of their questions, as their own), and stays this
    /// process's from then on.
    void sayReadLock(bool holds)
    {
        if (!holds) {
            if (readLockByte >= 0)
                ByteLocks::setLock(fd, ByteLocks::Lock::None, readLockByte, 1);
            return;
        }
        if (readLockByte < 0) {
            std::uniform_int_distribution<long long> anyByte(kReadLocksFirst, kReadLocksFirst + kReadLockBytes - 1);
            readLockByte = anyByte(readLockRandom);
            for (int tries = 1; tries < kReadLockTries && ByteLocks::heldByAnother(fd, readLockByte, 1); ++tries)
                readLockByte = anyByte(readLockRandom);
        }
        ByteLocks::setLock(fd, ByteLocks::Lock::Shared, readLockByte, 1);
    }

    /// Takes the marks of this process's reads, and moves the moving one while the process works.
    void announce()
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            firstByte = ByteLocks::setLock(fd, ByteLocks::Lock::Shared, int(Mark::Reads), 1);
            readsMark.take(fd, kReadsArea, random);
        }
        beatWhileMarked();
    }

    /// Lets go of the marks of this process's reads.
    void stopAnnouncing()
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            readsMark.release();
            if (firstByte)
                ByteLocks::setLock(fd, ByteLocks::Lock::None, int(Mark::Reads), 1);
            firstByte = false;
        }
        beatWhileMarked();
    }

    /// Takes the marks of a save of this process that waits, and moves the moving one while the process
    /// runs; false when the system takes neither.
    bool sayWaits()
    {
        bool marked = false;
        {
            const std::lock_guard<std::mutex> guard(lock);
            secondByte = ByteLocks::setLock(fd, ByteLocks::Lock::Shared, int(Mark::SaveWaits), 1);
            marked = saverMark.take(fd, kSaversArea, random) || secondByte;
        }
        beatWhileMarked();
        return marked;
    }

    void stopSayingWaits()
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            saverMark.release();
            if (secondByte)
                ByteLocks::setLock(fd, ByteLocks::Lock::None, int(Mark::SaveWaits), 1);
            secondByte = false;
        }
        beatWhileMarked();
    }

    /// Starts the thread that moves the marks when one is held, and ends it when none is (the program's
    /// thread only).
    void beatWhileMarked()
    {
        std::unique_lock<std::mutex> guard(lock);
        const bool marked = readsMark.held() || saverMark.held();
        if (marked == beating)
            return;
        beating = marked;
        if (marked) {
            if (beat.joinable()) {
                guard.unlock();
                beat.join();
                guard.lock();
            }
            beat = std::thread([this] { moveWhileMarked(); });
            return;
        }
        guard.unlock();
        wake.notify_all();
        beat.join();
    }

    void moveWhileMarked()
    {
        std::unique_lock<std::mutex> guard(lock);
        ReadsGoOn reading;
        auto readsMoved = Clock::now();
        auto saverMoved = readsMoved;
        while (beating) {
            wake.wait_for(guard, kBeat);
            if (!beating)
                break;
            const bool reads = reading.beat();
            const auto now = Clock::now();
            if (readsMark.held() && now - readsMoved >= kBeat && reads && readsMark.move(random)) {
                reading.moved();
                readsMoved = now;
            }
            if (saverMark.held() && now - saverMoved >= kBeat && saverMark.move(random))
                saverMoved = now;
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

OthersReports othersReports(sqlite3* db)
{
    ReadersFile* file = fileOf(db);
    if (!file)
        return {};
    file->reads.look(file->fd, kReadsArea, Clock::now());
    OthersReports reports;
    for (const SeenMark& mark : file->reads.seen) {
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
    // A holder of the first byte whose reads no mark shows is a report of a build before the marks, which
    // is waited for while it reads; where whether another reads cannot be told, while it holds the byte, as
    // the builds before the marks waited for it.
    reports.marksTheFirstByte =
        file->reads.seen.empty() && ofAnother(db, Mark::Reads)
        && engineLockOfAnother(file->databaseFile, kEngineReadLockStart, kEngineReadLockBytes) != ByteLocks::Others::Free;
    return reports;
}

ByteLocks::Others readLockOfAnother(sqlite3* db)
{
    // Asked of the database file itself, whether or not the file of the marks serves.
    const char* const name = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (!name || !*name)
        return ByteLocks::Others::Free;
    const ByteLocks::Others others = engineLockOfAnother(QByteArray(name), kEngineReadLockStart, kEngineReadLockBytes);
    // Where the system cannot tell another's lock from this process's own, a process of this build that
    // reads says so in the file of the marks; one of an earlier build is still not known.
    const ReadersFile* file = fileOf(db);
    if (others == ByteLocks::Others::NotKnown && file && ByteLocks::heldByAnother(file->fd, kReadLocksFirst, kReadLockBytes))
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
        return file->savers.liveMark(file->fd, kSaversArea, now)
               || (file->savers.seen.empty() && ofAnother(db, Mark::SaveWaits)
                   && engineLockOfAnother(file->databaseFile, kEngineWriteLock, 1) != ByteLocks::Others::Free);
    };
    // The last look is made when the time is up, so that a mark seen first at the first look and standing
    // since is found standing then (and noted for the others).
    const auto start = Clock::now();
    bool waited = false;
    for (auto now = start; saversWait(now) && now - start < std::chrono::milliseconds(kLetSaversGoMs); now = Clock::now()) {
        waited = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return waited;
}

}  // namespace LongReads
