#include "db/LongReads.h"

#include <sqlite3.h>

#include <QFile>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "db/ByteLocks.h"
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

/// How often the mark of this process's reads moves while the process works (at most as often as other
/// processes can tell).
constexpr Clock::duration kBeat = MarkRuns::kLeastMove;
/// The processor time the process must have spent (on any thread but the one moving the mark) for the
/// mark to move: a process blocked or asleep spends none.
constexpr double kWorkPerMoveMs = 1;
/// At most this many locks are asked about in one look at the marks.
constexpr int kMaxProbes = 64;
/// The engine's read lock on a database file: shared locks on 510 bytes from two bytes past its pending
/// byte, at 1 GiB.
constexpr long long kEngineReadLockStart = 0x40000000LL + 2;
constexpr long long kEngineReadLockBytes = 510;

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

/// A report's mark of another process as a save of this one saw it: passed over once it stood on one byte
/// for kMarkStandsMs, for as long as it stands there.
struct SeenReads : MarkRuns::Standing {
    bool passedOver = false;
    /// Whether it was seen on another byte than at an earlier look: its process worked since.
    bool seenMoving = false;
    int looks = 0;
};

}  // namespace

/// The file's descriptor and this process's marks on it. The marks of its reads are taken, moved and let
/// go under `lock`: they move on a thread of their own while the process works.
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
    bool firstByte = false;
    bool beating = false;
    std::thread beat;
    std::minstd_rand random{std::random_device{}()};
    /// The reports' marks of other processes as this process's saves saw them, and when they looked last
    /// (the program's thread only).
    std::vector<SeenReads> seen;
    Clock::time_point lastLook;

    ~ReadersFile()
    {
        stopAnnouncing();
        ByteLocks::closeSideFile(fd);
    }

    /// Takes the marks of this process's reads, and moves the moving one while the process works.
    void announce()
    {
        const std::lock_guard<std::mutex> guard(lock);
        firstByte = ByteLocks::setLock(fd, ByteLocks::Lock::Shared, int(Mark::Reads), 1);
        if (!readsMark.take(fd, kFirstReaderMark, kReaderRuns, kMarksOfAReader, random))
            return;
        beating = true;
        beat = std::thread([this] { moveWhileWorking(); });
    }

    /// Lets go of the marks of this process's reads.
    void stopAnnouncing()
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            beating = false;
        }
        wake.notify_all();
        if (beat.joinable())
            beat.join();
        const std::lock_guard<std::mutex> guard(lock);
        readsMark.release();
        if (firstByte)
            ByteLocks::setLock(fd, ByteLocks::Lock::None, int(Mark::Reads), 1);
        firstByte = false;
    }

    void moveWhileWorking()
    {
        std::unique_lock<std::mutex> guard(lock);
        double worked = othersWorkMs();
        auto moved = Clock::now();
        while (beating) {
            wake.wait_for(guard, kBeat);
            const double work = othersWorkMs();
            const auto now = Clock::now();
            if (beating && now - moved >= kBeat && work - worked >= kWorkPerMoveMs && readsMark.move(random)) {
                worked = work;
                moved = now;
            }
        }
    }
};

namespace {

ReadersFile* fileOf(sqlite3* db)
{
    return db ? static_cast<ReadersFile*>(sqlite3_get_clientdata(db, kReadersKey)) : nullptr;
}

/// True while another process holds the engine's read lock on the database file.
bool engineReadLockOfAnother(const ReadersFile& file)
{
    const int fd = descriptorOf(file.databaseFile);
    return fd >= 0 && ByteLocks::heldByAnother(fd, kEngineReadLockStart, kEngineReadLockBytes);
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
    } else if (file->held[int(mark)] > 0 || ByteLocks::setLock(file->fd, ByteLocks::Lock::Shared, int(mark), 1)) {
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
        ByteLocks::setLock(m_file->fd, ByteLocks::Lock::None, int(m_mark), 1);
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
    // The locks of this process never stand in the way of its own: the system names only others'.
    return file && ByteLocks::heldByAnother(file->fd, int(mark), 1);
}

OthersReports othersReports(sqlite3* db)
{
    ReadersFile* file = fileOf(db);
    if (!file)
        return {};
    const auto now = Clock::now();
    file->seen = MarkRuns::lookAgain(file->fd, kFirstReaderMark, kReaderRuns, kMarksOfAReader, file->seen, file->lastLook, now,
                                     kMaxProbes);
    file->lastLook = now;
    OthersReports reports;
    for (SeenReads& mark : file->seen) {
        mark.passedOver = (mark.passedOver && !mark.moved) || now - mark.since >= std::chrono::milliseconds(kMarkStandsMs);
        mark.seenMoving = mark.seenMoving || (mark.looks++ > 0 && mark.moved);
        if (!mark.passedOver) {
            reports.working = reports.working || mark.seenMoving;
            reports.undecided = reports.undecided || !mark.seenMoving;
        } else {
            reports.standing = true;
        }
    }
    reports.marksTheFirstByte = ofAnother(db, Mark::Reads) && engineReadLockOfAnother(*file);
    return reports;
}

bool readLockOfAnother(sqlite3* db)
{
    // Asked of the database file itself, whether or not the file of the marks serves.
    const char* const name = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (!name || !*name)
        return false;
    const int fd = descriptorOf(QByteArray(name));
    return fd >= 0 && ByteLocks::heldByAnother(fd, kEngineReadLockStart, kEngineReadLockBytes);
}

void letWaitingSaversGo(sqlite3* db)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLetSaversGoMs);
    while (ofAnother(db, Mark::SaveWaits) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace LongReads
