#include "db/LongReads.h"

#include <sqlite3.h>

#include <QFile>
#include <chrono>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace LongReads {

/// The file's descriptor, and how many holds of this process stand on each mark (the locks of one
/// process on one byte are one lock: the last hold lets it go).
struct ReadersFile {
    int fd = -1;
    int held[2] = {0, 0};
    ~ReadersFile()
    {
#ifdef Q_OS_UNIX
        if (fd >= 0)
            ::close(fd);
#endif
    }
};

namespace {

const char* const kReadersKey = "equip.longReads";

ReadersFile* fileOf(sqlite3* db)
{
    return db ? static_cast<ReadersFile*>(sqlite3_get_clientdata(db, kReadersKey)) : nullptr;
}

#ifdef Q_OS_UNIX
/// Sets (F_SETLK) or asks about (F_GETLK) a lock on the mark's byte.
bool lockMark(int fd, int command, Mark mark, short& type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(mark);
    lock.l_len = 1;
    const bool done = ::fcntl(fd, command, &lock) == 0;
    type = lock.l_type;
    return done;
}
#endif

}  // namespace

void attach(sqlite3* db, const QString& databaseFile)
{
#ifdef Q_OS_UNIX
    // Read access is enough for shared locks and for asking about others'. Never waits, never follows a
    // link, and serves only as a regular file.
    const QByteArray name = QFile::encodeName(databaseFile + QStringLiteral("-readers"));
    const int fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    auto* file = new ReadersFile;
    file->fd = fd;
    sqlite3_set_clientdata(db, kReadersKey, file, [](void* data) { delete static_cast<ReadersFile*>(data); });
#else
    Q_UNUSED(db);
    Q_UNUSED(databaseFile);
#endif
}

Hold::Hold(sqlite3* db, Mark mark) : m_mark(mark)
{
#ifdef Q_OS_UNIX
    ReadersFile* file = fileOf(db);
    short type = F_RDLCK;
    if (!file || (file->held[int(mark)] == 0 && !lockMark(file->fd, F_SETLK, mark, type)))
        return;
    ++file->held[int(mark)];
    m_file = file;
#else
    Q_UNUSED(db);
#endif
}

Hold::~Hold()
{
#ifdef Q_OS_UNIX
    short type = F_UNLCK;
    if (m_file && --m_file->held[int(m_mark)] == 0)
        lockMark(m_file->fd, F_SETLK, m_mark, type);
#endif
}

bool ofAnother(sqlite3* db, Mark mark)
{
#ifdef Q_OS_UNIX
    const ReadersFile* file = fileOf(db);
    // The locks of this process never stand in the way of its own: the system names only others'.
    short type = F_WRLCK;
    return file && lockMark(file->fd, F_GETLK, mark, type) && type != F_UNLCK;
#else
    Q_UNUSED(db);
    Q_UNUSED(mark);
    return false;
#endif
}

void letWaitingSaversGo(sqlite3* db)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLetSaversGoMs);
    while (ofAnother(db, Mark::SaveWaits) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace LongReads
