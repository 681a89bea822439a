#include "db/ByteLocks.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <atomic>
#include <mutex>

#include "core/modMsgBox.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/FileSync.h"

namespace ByteLocks {

namespace {

const char* const kAnswersVariable = "EQUIP_LOCK_ANSWERS";

/// How this process answers; read from the environment at the first call.
std::atomic<int> s_answers{-1};

}  // namespace

void answerAs(Answers answers)
{
    s_answers = int(answers);
    switch (answers) {
    case Answers::System: qunsetenv(kAnswersVariable); break;
    case Answers::RangeAsked: qputenv(kAnswersVariable, "range-asked"); break;
    case Answers::None: qputenv(kAnswersVariable, "none"); break;
    }
}

Answers answers()
{
    int answers = s_answers;
    if (answers < 0) {
        const QByteArray named = qgetenv(kAnswersVariable);
        answers = int(named == "range-asked" ? Answers::RangeAsked : named == "none" ? Answers::None : Answers::System);
        s_answers = answers;
    }
    return Answers(answers);
}

#ifdef Q_OS_UNIX

namespace {

/// A byte beyond the marks of every file beside a database, locked for a moment at the open to learn
/// whether the system locks the file's bytes at all.
constexpr off_t kTrialByte = off_t(1) << 20;

/// Why the file could not be opened, said in the user's words.
QString openFailure(int error)
{
    return FileSync::failureReason(error, QStringLiteral("데이터베이스 폴더"));
}

/// What stands under the file's name instead of a regular file.
QString notAFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("같은 이름의 폴더가 있습니다.");
    if (S_ISFIFO(mode))
        return QStringLiteral("같은 이름의 파이프가 있습니다.");
    if (S_ISSOCK(mode))
        return QStringLiteral("같은 이름의 소켓이 있습니다.");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("같은 이름의 장치 파일이 있습니다.");
    return QStringLiteral("일반 파일이 아닙니다.");
}

/// Why the system refused the file's locks, said in the user's words.
QString lockFailure(int error)
{
    switch (error) {
    case ENOLCK:
    case EOPNOTSUPP:
#if ENOTSUP != EOPNOTSUPP
    case ENOTSUP:
#endif
    case ENOSYS:
    case EINVAL:
        return QStringLiteral("이 파일이 있는 폴더(공유 폴더)가 파일 잠금을 받지 않습니다. 서버의 공유 설정에서 잠금을 "
                              "쓸 수 있게 해야 합니다.");
    default: return openFailure(error);
    }
}

/// A lock call of fcntl (set or query) as the file system this process answers as would take it.
int lockCall(int fd, int command, struct flock* range)
{
    if (answers() == Answers::None) {
        errno = ENOLCK;
        return -1;
    }
    return ::fcntl(fd, command, range);
}

/// 0 when the system locks the file's bytes and answers questions about them, else why not (errno): a
/// lock that another holds in the way is an answer too.
int lockingFails(int fd)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kTrialByte;
    probe.l_len = 1;
    if (lockCall(fd, F_GETLK, &probe) != 0)
        return errno;
    struct flock trial {};
    trial.l_type = F_RDLCK;
    trial.l_whence = SEEK_SET;
    trial.l_start = kTrialByte;
    trial.l_len = 1;
    if (lockCall(fd, F_SETLK, &trial) != 0)
        return errno == EAGAIN || errno == EACCES ? 0 : errno;
    trial.l_type = F_UNLCK;
    lockCall(fd, F_SETLK, &trial);
    return 0;
}

short typeOf(Lock lock)
{
    switch (lock) {
    case Lock::Shared: return F_RDLCK;
    case Lock::Exclusive: return F_WRLCK;
    case Lock::None: break;
    }
    return F_UNLCK;
}

}  // namespace

int openSideFile(const QString& path, QString* reason)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (reason)
            *reason = openFailure(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno;
        ::close(fd);
        if (reason)
            *reason = st.st_mode == 0 ? openFailure(error) : notAFile(st.st_mode);
        return -1;
    }
    if (const int error = lockingFails(fd)) {
        ::close(fd);
        if (reason)
            *reason = lockFailure(error);
        return -1;
    }
    return fd;
}

void closeSideFile(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

bool setLock(int fd, Lock lock, long long start, long long length, Owner owner)
{
    struct flock range {};
    range.l_type = typeOf(lock);
    range.l_whence = SEEK_SET;
    range.l_start = off_t(start);
    range.l_len = off_t(length);
#ifdef F_OFD_SETLK
    if (owner == Owner::OpenFile && lockCall(fd, F_OFD_SETLK, &range) == 0)
        return true;
#else
    Q_UNUSED(owner);
#endif
    return lockCall(fd, F_SETLK, &range) == 0;
}

bool heldByAnother(int fd, long long start, long long length, Range* held)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = off_t(start);
    probe.l_len = off_t(length);
    if (lockCall(fd, F_GETLK, &probe) != 0 || probe.l_type == F_UNLCK)
        return false;
    if (held)
        *held = answers() == Answers::RangeAsked ? Range{start, length} : Range{probe.l_start, probe.l_len};
    return true;
}

#else

int openSideFile(const QString& path, QString* reason)
{
    Q_UNUSED(path);
    Q_UNUSED(reason);
    return -1;
}

void closeSideFile(int fd)
{
    Q_UNUSED(fd);
}

bool setLock(int fd, Lock lock, long long start, long long length, Owner owner)
{
    Q_UNUSED(fd);
    Q_UNUSED(lock);
    Q_UNUSED(start);
    Q_UNUSED(length);
    Q_UNUSED(owner);
    return false;
}

bool heldByAnother(int fd, long long start, long long length, Range* held)
{
    Q_UNUSED(fd);
    Q_UNUSED(start);
    Q_UNUSED(length);
    Q_UNUSED(held);
    return false;
}

#endif

int openSideFileOrSay(const QString& path, const QString& cannotUse, const QString& meanwhile)
{
    QString reason;
    const int fd = openSideFile(path, &reason);
    if (fd >= 0 || reason.isEmpty())
        return fd;
    static std::mutex lock;
    static QSet<QString> said;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (said.contains(path))
            return fd;
        said.insert(path);
    }
    MsgWarn(cannotUse + QStringLiteral("\r\n파일) ") + QDir::toNativeSeparators(path) + QStringLiteral("\r\n이유) ") + reason
            + QStringLiteral("\r\n") + meanwhile);
    return fd;
}

}  // namespace ByteLocks
