#include "db/ByteLocks.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/modMsgBox.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/vfs.h>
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
    case Answers::RangeAskedOwnToo: qputenv(kAnswersVariable, "range-asked-own-too"); break;
    case Answers::None: qputenv(kAnswersVariable, "none"); break;
    }
}

Answers answers()
{
    int answers = s_answers;
    if (answers < 0) {
        const QByteArray named = qgetenv(kAnswersVariable);
        answers = int(named == "range-asked"           ? Answers::RangeAsked
                      : named == "range-asked-own-too" ? Answers::RangeAskedOwnToo
                      : named == "none"                ? Answers::None
                                                       : Answers::System);
        s_answers = answers;
    }
    return Answers(answers);
}

#ifdef Q_OS_UNIX

namespace {

/// A byte beyond the marks of every file beside a database, locked for a moment at the open to learn
/// whether the system locks the file's bytes at all.
constexpr off_t kTrialByte = off_t(1) << 20;
/// The bytes, one of them chosen at random each time, on which a lock of this process is set for a moment
/// to learn whether the system names the process's own locks: past every mark of the files beside a
/// database, and past the engine's locks on the database file (the 512 bytes from 1 GiB), which a lock of
/// this process here never meets.
constexpr off_t kProbeBytesFrom = (off_t(1) << 30) + (off_t(1) << 20);
constexpr int kProbeBytes = 4096;
/// The end of a range that runs to the end of the file, however long.
constexpr long long kToTheEnd = std::numeric_limits<long long>::max();
/// What statfs names the Linux SMB client's file systems by.
constexpr unsigned long kCifsMagic = 0xFF534D42UL;
constexpr unsigned long kSmb2Magic = 0xFE534D42UL;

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

/// A question about `[from, to)` (to kToTheEnd: to the end of the file): whether an exclusive lock could be
/// set there, which any lock of another stands in the way of.
struct flock question(long long from, long long to)
{
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = off_t(from);
    range.l_len = to == kToTheEnd ? 0 : off_t(to - from);
    return range;
}

/// A lock call of fcntl (set or query) as the file system this process answers as would take it.
int lockCall(int fd, int command, struct flock* range)
{
    const Answers way = answers();
    if (way == Answers::None) {
        errno = ENOLCK;
        return -1;
    }
    if (command != F_GETLK || way == Answers::System)
        return ::fcntl(fd, command, range);
    const struct flock asked = *range;
#ifdef F_OFD_GETLK
    if (way == Answers::RangeAskedOwnToo) {
        // The client's own list holds this process's locks as well: a question of the open file (not of the
        // process) meets them, and the client names such a lock as it is.
        struct flock any = asked;
        any.l_pid = 0;
        if (::fcntl(fd, F_OFD_GETLK, &any) == 0 && any.l_type != F_UNLCK && any.l_pid == ::getpid()) {
            *range = any;
            return 0;
        }
    }
#endif
    // Another's lock: the client tried the range asked on the server, and names that.
    if (::fcntl(fd, F_GETLK, range) != 0)
        return -1;
    if (range->l_type != F_UNLCK) {
        range->l_start = asked.l_start;
        range->l_len = asked.l_len;
        range->l_whence = SEEK_SET;
    }
    return 0;
}

/// Whether the system names a lock on `[from, to)` of fd's file when asked (another's, or the process's own
/// where the system names those).
bool named(int fd, long long from, long long to, struct flock* answer = nullptr)
{
    struct flock range = question(from, to);
    const bool held = lockCall(fd, F_GETLK, &range) == 0 && range.l_type != F_UNLCK;
    if (answer)
        *answer = range;
    return held;
}

/// 0 when the system locks the file's bytes and answers questions about them, else why not (errno): a
/// lock that another holds in the way is an answer too.
int lockingFails(int fd)
{
    struct flock probe = question(kTrialByte, kTrialByte + 1);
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

/// The file a descriptor is of.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator<(const FileId& other) const { return device != other.device ? device < other.device : inode < other.inode; }
};

bool fileOf(int fd, FileId* file)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    *file = FileId{st.st_dev, st.st_ino};
    return true;
}

/// The usual locks that this process set through setLock, file by file, as runs of bytes [start, end)
/// (of either kind: each stands in the way of the exclusive lock that every question asks about), and what
/// is known of each file system. Under `mutex` from a question's first call to the system to its last, and
/// from a lock's call to its record, so that no question meets a lock of this process that is set and not
/// yet recorded (the marks move on a thread of their own). A child process holds none of its parent's
/// locks, and starts with none recorded.
struct OwnLocks {
    std::mutex mutex;
    std::map<FileId, std::map<long long, long long>> files;
    /// Whether the system names the process's own locks, for each way of answering and file system.
    std::map<std::pair<int, dev_t>, bool> namesOwn;
    std::minstd_rand random{std::random_device{}()};

    /// Records [start, end) as held (or no longer held) by this process.
    void record(const FileId& file, long long start, long long end, bool held)
    {
        std::map<long long, long long>& runs = files[file];
        auto run = runs.upper_bound(start);
        if (run != runs.begin() && std::prev(run)->second > start)
            --run;
        std::vector<std::pair<long long, long long>> outside;
        while (run != runs.end() && run->first < end) {
            if (run->first < start)
                outside.emplace_back(run->first, start);
            if (run->second > end)
                outside.emplace_back(end, run->second);
            run = runs.erase(run);
        }
        for (const auto& [from, to] : outside)
            runs[from] = to;
        if (held)
            runs[start] = end;
        if (runs.empty())
            files.erase(file);
    }

    /// The parts of [start, end) that no recorded lock of this process covers.
    std::vector<std::pair<long long, long long>> uncovered(const FileId& file, long long start, long long end) const
    {
        std::vector<std::pair<long long, long long>> parts;
        long long from = start;
        if (const auto recorded = files.find(file); recorded != files.end()) {
            const std::map<long long, long long>& runs = recorded->second;
            auto run = runs.upper_bound(start);
            if (run != runs.begin())
                --run;
            for (; run != runs.end() && run->first < end; ++run) {
                if (run->second <= from)
                    continue;
                if (run->first > from)
                    parts.emplace_back(from, run->first);
                from = run->second;
            }
        }
        if (from < end)
            parts.emplace_back(from, end);
        return parts;
    }

    /// Whether the system names this process's own locks on fd's file system: a lock of this process on a
    /// byte that no one else holds, set for a moment, is asked about; where another holds each byte tried,
    /// the kind of file system says (the Linux SMB client's, unless told otherwise).
    bool namesOwnLocks(int fd, const FileId& file)
    {
        const std::pair<int, dev_t> key{int(answers()), file.device};
        if (const auto known = namesOwn.find(key); known != namesOwn.end())
            return known->second;
        const bool names = probe(fd);
        namesOwn[key] = names;
        return names;
    }

    bool probe(int fd)
    {
        std::uniform_int_distribution<int> anyByte(0, kProbeBytes - 1);
        for (int tries = 0; tries < 4; ++tries) {
            const long long byte = kProbeBytesFrom + anyByte(random);
            if (named(fd, byte, byte + 1))
                continue;  // another's lock lies there
            struct flock own {};
            own.l_type = F_RDLCK;
            own.l_whence = SEEK_SET;
            own.l_start = off_t(byte);
            own.l_len = 1;
            if (lockCall(fd, F_SETLK, &own) != 0) {
                if (errno == EAGAIN || errno == EACCES)
                    continue;
                return false;  // no locks at all: none is named
            }
            const bool namedWhileOwn = named(fd, byte, byte + 1);
            own.l_type = F_UNLCK;
            lockCall(fd, F_SETLK, &own);
            if (!namedWhileOwn)
                return false;
            if (!named(fd, byte, byte + 1))
                return true;  // named while this process held it, and only then
        }
        struct statfs system {};
        return ::fstatfs(fd, &system) == 0
               && (static_cast<unsigned long>(system.f_type) == kCifsMagic
                   || static_cast<unsigned long>(system.f_type) == kSmb2Magic);
    }
};

OwnLocks* s_ownLocks = nullptr;

OwnLocks& ownLocks()
{
    static std::once_flag made;
    std::call_once(made, [] {
        s_ownLocks = new OwnLocks;
        ::pthread_atfork([] { s_ownLocks->mutex.lock(); }, [] { s_ownLocks->mutex.unlock(); },
                         [] {
                             s_ownLocks->files.clear();
                             s_ownLocks->mutex.unlock();
                         });
    });
    return *s_ownLocks;
}

/// True when this process holds a usual lock on some byte of [start, end) of the file `inode`, whoever set
/// it (the engine too), as the system's table of locks says; true as well when the table cannot be read.
/// (The table names a file by its device as the kernel numbers it, which is not always the number stat
/// gives: the inode alone is matched, which at worst takes another file's lock for one on this file.)
bool ownLockOn(ino_t inode, long long start, long long end)
{
    const int table = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (table < 0)
        return true;
    std::string text;
    char buffer[16384];
    for (ssize_t n; (n = ::read(table, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(table);
            return true;
        }
        text.append(buffer, size_t(n));
    }
    ::close(table);
    const long long self = ::getpid();
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // "1: POSIX  ADVISORY  READ 1234 fe:00:5678 1073741826 1073742335"; a waiter's line ("1: -> POSIX
        // ...") holds nothing, and an open file's lock (OFDLCK) is no process's.
        std::istringstream fields(line);
        std::string number, kind, mode, type, file, from, to;
        long long pid = 0;
        if (!(fields >> number >> kind >> mode >> type >> pid >> file >> from >> to) || kind != "POSIX" || pid != self)
            continue;
        const size_t inodeAt = file.rfind(':');
        if (inodeAt == std::string::npos || std::strtoull(file.c_str() + inodeAt + 1, nullptr, 10) != inode)
            continue;
        const long long first = std::strtoll(from.c_str(), nullptr, 10);
        const long long last = to == "EOF" ? kToTheEnd : std::strtoll(to.c_str(), nullptr, 10);
        if (first < end && last >= start)
            return true;
    }
    return false;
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
    int error = 0;
    {
        OwnLocks& own = ownLocks();
        const std::lock_guard<std::mutex> guard(own.mutex);
        error = lockingFails(fd);
    }
    if (error) {
        ::close(fd);
        if (reason)
            *reason = lockFailure(error);
        return -1;
    }
    return fd;
}

void closeSideFile(int fd)
{
    if (fd < 0)
        return;
    OwnLocks& own = ownLocks();
    const std::lock_guard<std::mutex> guard(own.mutex);
    FileId file;
    if (fileOf(fd, &file))
        own.files.erase(file);
    ::close(fd);
}

bool setLock(int fd, Lock lock, long long start, long long length, Owner owner)
{
    struct flock range {};
    range.l_type = typeOf(lock);
    range.l_whence = SEEK_SET;
    range.l_start = off_t(start);
    range.l_len = off_t(length);
    OwnLocks& own = ownLocks();
    const std::lock_guard<std::mutex> guard(own.mutex);
#ifdef F_OFD_SETLK
    if (owner == Owner::OpenFile && lockCall(fd, F_OFD_SETLK, &range) == 0)
        return true;
#else
    Q_UNUSED(owner);
#endif
    if (lockCall(fd, F_SETLK, &range) != 0)
        return false;
    FileId file;
    if (fileOf(fd, &file))
        own.record(file, start, length == 0 ? kToTheEnd : start + length, lock != Lock::None);
    return true;
}

bool heldByAnother(int fd, long long start, long long length, Range* held)
{
    OwnLocks& own = ownLocks();
    const std::lock_guard<std::mutex> guard(own.mutex);
    const long long end = length == 0 ? kToTheEnd : start + length;
    std::vector<std::pair<long long, long long>> parts{{start, end}};
    FileId file;
    if (fileOf(fd, &file) && own.namesOwnLocks(fd, file))
        parts = own.uncovered(file, start, end);
    for (const auto& [from, to] : parts) {
        struct flock answer {};
        if (!named(fd, from, to, &answer))
            continue;
        if (held) {
            // Where the system names the range asked, the range the caller asked.
            const struct flock asked = question(from, to);
            const bool rangeAsked = answer.l_start == asked.l_start && answer.l_len == asked.l_len;
            *held = rangeAsked ? Range{start, length} : Range{answer.l_start, answer.l_len};
        }
        return true;
    }
    return false;
}

bool namesOwnLocks(int fd)
{
    OwnLocks& own = ownLocks();
    const std::lock_guard<std::mutex> guard(own.mutex);
    FileId file;
    return fileOf(fd, &file) && own.namesOwnLocks(fd, file);
}

Others othersOn(int fd, long long start, long long length)
{
    OwnLocks& own = ownLocks();
    const std::lock_guard<std::mutex> guard(own.mutex);
    const long long end = length == 0 ? kToTheEnd : start + length;
    // No lock named is none of anyone's; one named may be this process's own, where the system names those.
    if (!named(fd, start, end))
        return Others::Free;
    FileId file;
    if (fileOf(fd, &file) && own.namesOwnLocks(fd, file) && ownLockOn(file.inode, start, end))
        return Others::NotKnown;
    return Others::Hold;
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

bool namesOwnLocks(int fd)
{
    Q_UNUSED(fd);
    return false;
}

Others othersOn(int fd, long long start, long long length)
{
    Q_UNUSED(fd);
    Q_UNUSED(start);
    Q_UNUSED(length);
    return Others::Free;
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
