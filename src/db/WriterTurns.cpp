#include "db/WriterTurns.h"

#include <sqlite3.h>

#include <QFile>
#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "db/SqliteSupport.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace WriterTurns {

namespace {

const char* const kTurnsKey = "equip.writerTurns";

struct TurnsFile {
    int fd = -1;
    ~TurnsFile()
    {
#ifdef Q_OS_UNIX
        if (fd >= 0)
            ::close(fd);
#endif
    }
};

int turnsFd(sqlite3* db)
{
    const auto* turns = static_cast<const TurnsFile*>(sqlite3_get_clientdata(db, kTurnsKey));
    return turns ? turns->fd : -1;
}

#ifdef Q_OS_UNIX
/// The byte whose shared locks mark the waiting writers.
constexpr off_t kWaitingByte = 0;

bool lockWaitingByte(int fd, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kWaitingByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_SETLK, &lock) == 0;
}

/// True while a writer of another process waits (its shared lock would stop an exclusive one).
bool othersWait(int fd)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kWaitingByte;
    probe.l_len = 1;
    return ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}
#endif

}  // namespace

void attach(sqlite3* db, const QString& databaseFile)
{
#ifdef Q_OS_UNIX
    // Reading is enough for shared locks and for asking about others', so a file that another user
    // made serves as well.
    const QByteArray path = QFile::encodeName(databaseFile + QStringLiteral("-writers"));
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    auto* turns = new TurnsFile;
    turns->fd = fd;
    sqlite3_set_clientdata(db, kTurnsKey, turns, [](void* data) { delete static_cast<TurnsFile*>(data); });
#else
    Q_UNUSED(db);
    Q_UNUSED(databaseFile);
#endif
}

WaitForWriteLock::WaitForWriteLock(sqlite3* db, int timeoutMs)
{
#ifdef Q_OS_UNIX
    const int fd = turnsFd(db);
    if (fd < 0)
        return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::minstd_rand random{std::random_device{}()};
    std::uniform_int_distribution<int> pause(100, 1000);
    while (othersWait(fd) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    if (lockWaitingByte(fd, F_RDLCK))
        m_fd = fd;
    // The time given to others comes off the wait for the lock itself: a save waits the busy time-out in
    // all, however it was spent.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left < timeoutMs) {
        SqliteSupport::setBusyTimeout(db, int(std::max<qint64>(left, 1)));
        m_db = db;
        m_timeoutMs = timeoutMs;
    }
#else
    Q_UNUSED(db);
    Q_UNUSED(timeoutMs);
#endif
}

WaitForWriteLock::~WaitForWriteLock()
{
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        lockWaitingByte(m_fd, F_UNLCK);
    if (m_db)
        SqliteSupport::setBusyTimeout(m_db, m_timeoutMs);
#endif
}

}  // namespace WriterTurns
