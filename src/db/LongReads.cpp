#include "db/LongReads.h"

#include <sqlite3.h>

#include <QFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace LongReads {

/// The file's descriptor, and how many long reads of this process it announces (the locks of one
/// process on one byte are one lock: the last announce lets it go).
struct ReadersFile {
    int fd = -1;
    int announced = 0;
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
bool setLock(int fd, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return ::fcntl(fd, F_SETLK, &lock) == 0;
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

Announce::Announce(sqlite3* db)
{
#ifdef Q_OS_UNIX
    ReadersFile* file = fileOf(db);
    if (!file || (file->announced == 0 && !setLock(file->fd, F_RDLCK)))
        return;
    ++file->announced;
    m_fd = file->fd;
    m_file = file;
#else
    Q_UNUSED(db);
#endif
}

Announce::~Announce()
{
#ifdef Q_OS_UNIX
    if (m_file && --m_file->announced == 0)
        setLock(m_fd, F_UNLCK);
#endif
}

bool ofAnother(sqlite3* db)
{
#ifdef Q_OS_UNIX
    const ReadersFile* file = fileOf(db);
    if (!file)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 1;
    return ::fcntl(file->fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
#else
    Q_UNUSED(db);
    return false;
#endif
}

}  // namespace LongReads
