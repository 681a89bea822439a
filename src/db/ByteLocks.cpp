/*
 * Locks byte ranges of files through fcntl and answers whether another process holds a lock on a
 * range. Process-owned locks that setLock gets are entered in the shared OwnLocks book, which
 * heldByAnother consults to leave them out where the system would name them as if they were
 * another's. othersOn asks the system's lock table instead, since locks on its file are set
 * outside the book. setLock, closeSideFile and both questions work under the book's mutex, so the
 * book and the locks change together. Without Q_OS_UNIX the functions only report that nothing
 * opens or is held.
 */
#include "db/ByteLocks.h"

#include <QFile>
#include <QSet>
#include <mutex>
#include <utility>
#include <vector>

#include "core/modMsgBox.h"
#include "db/SideFileTexts.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "db/LockCalls.h"
#include "db/OwnLocks.h"
#include "db/SystemLockTable.h"
#endif

namespace ByteLocks {

#ifdef Q_OS_UNIX

namespace {

using LockCalls::kToTheEnd;

/// A byte beyond the marks of every file beside a database, locked for a moment at the open to learn
/// whether the system locks the file's bytes at all.
constexpr off_t kTrialByte = off_t(1) << 20;

/// 0 when the system locks the file's bytes and answers questions about them, else why not (errno): a
/// lock that another holds in the way is an answer too.
int lockingFails(int fd)
{
    struct flock probe = LockCalls::question(kTrialByte, kTrialByte + 1);
    if (LockCalls::lockCall(fd, F_GETLK, &probe) != 0)
        return errno;
    // A read lock, because openSideFile opens the file read-only and a write lock needs a
    // descriptor open for writing.
    struct flock trial {};
    trial.l_type = F_RDLCK;
    trial.l_whence = SEEK_SET;
    trial.l_start = kTrialByte;
    trial.l_len = 1;
    // Systems differ in which of the two codes reports a conflicting lock; either proves that
    // locking works, so the trial passes.
    if (LockCalls::lockCall(fd, F_SETLK, &trial) != 0)
        return errno == EAGAIN || errno == EACCES ? 0 : errno;
    trial.l_type = F_UNLCK;
    LockCalls::lockCall(fd, F_SETLK, &trial);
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
            *reason = SideFileTexts::openFailure(errno);
        return -1;
    }
    // Zeroed so that st_mode is still 0 after a failed fstat, which is how the reason below tells
    // that failure from a file of the wrong kind.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Kept before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (reason)
            *reason = st.st_mode == 0 ? SideFileTexts::openFailure(error) : SideFileTexts::notAFile(st.st_mode);
        return -1;
    }
    int error = 0;
    {
        OwnLocks::Book& own = OwnLocks::book();
        const std::lock_guard<std::mutex> guard(own.mutex);
        error = lockingFails(fd);
    }
    if (error) {
        ::close(fd);
        if (reason)
            *reason = SideFileTexts::lockFailure(error);
        return -1;
    }
    return fd;
}

void closeSideFile(int fd)
{
    // Lets a caller pass on the -1 of a failed open.
    if (fd < 0)
        return;
    OwnLocks::Book& own = OwnLocks::book();
    const std::lock_guard<std::mutex> guard(own.mutex);
    // The file's identity has to be read while fd is still open. Its whole entry goes, not one
    // range, because closing any descriptor of a file drops all the process's usual locks on it.
    OwnLocks::FileId file;
    if (OwnLocks::fileOf(fd, &file))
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
    OwnLocks::Book& own = OwnLocks::book();
    const std::lock_guard<std::mutex> guard(own.mutex);
#ifdef F_OFD_SETLK
    // A lock set here belongs to the open file and stays out of the book. Any refusal, not only an
    // unsupported call, goes on to the process lock below.
    if (owner == Owner::OpenFile && LockCalls::lockCall(fd, F_OFD_SETLK, &range) == 0)
        return true;
#else
    Q_UNUSED(owner);
#endif
    if (LockCalls::lockCall(fd, F_SETLK, &range) != 0)
        return false;
    // The book keeps start and end, the end excluded: start 10 with length 5 is entered as 10 to
    // 15. Lock::None goes the same way with false, taking the range out.
    OwnLocks::FileId file;
    if (OwnLocks::fileOf(fd, &file))
        own.record(file, start, length == 0 ? kToTheEnd : start + length, lock != Lock::None);
    return true;
}

bool heldByAnother(int fd, long long start, long long length, Range* held)
{
    OwnLocks::Book& own = OwnLocks::book();
    const std::lock_guard<std::mutex> guard(own.mutex);
    const long long end = length == 0 ? kToTheEnd : start + length;
    // One part, the whole range, unless the system names own locks: then a question on 0 to 10
    // with 3 to 5 held here becomes 0 to 3 and 5 to 10. With every byte covered no part is left
    // and the answer is false.
    std::vector<std::pair<long long, long long>> parts{{start, end}};
    OwnLocks::FileId file;
    if (OwnLocks::fileOf(fd, &file) && own.namesOwnLocks(fd, file))
        parts = own.uncovered(file, start, end);
    for (const auto& [from, to] : parts) {
        struct flock answer {};
        if (!LockCalls::named(fd, from, to, &answer))
            continue;
        if (held) {
            // Where the system names the range asked, the range the caller asked.
            const struct flock asked = LockCalls::question(from, to);
            // If 0 to 10 was asked and the part 5 to 10 comes back exactly as put, the caller gets
            // 0 to 10, as the echo tells nothing about the holder's real range.
            const bool rangeAsked = answer.l_start == asked.l_start && answer.l_len == asked.l_len;
            *held = rangeAsked ? Range{start, length} : Range{answer.l_start, answer.l_len};
        }
        return true;
    }
    return false;
}

Others othersOn(int fd, long long start, long long length)
{
    OwnLocks::Book& own = OwnLocks::book();
    const std::lock_guard<std::mutex> guard(own.mutex);
    const long long end = length == 0 ? kToTheEnd : start + length;
    // No lock named is none of anyone's; one named may be this process's own, where the system names those.
    if (!LockCalls::named(fd, start, end))
        return Others::Free;
    // If the file cannot be identified, the named lock counts as another's.
    OwnLocks::FileId file;
    if (OwnLocks::fileOf(fd, &file) && own.namesOwnLocks(fd, file) && SystemLockTable::ownLockOn(file.inode, start, end))
        return Others::NotKnown;
    return Others::Hold;
}

#else

int openSideFile(const QString& path, QString* reason)
{
    Q_UNUSED(path);
    Q_UNUSED(reason);
    // The reason stays empty, which keeps openSideFileOrSay from warning here.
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
        // Held only around the set, so that no other thread's call waits on it while the warning
        // is shown. The path is entered before the warning, so a second failure meanwhile stays
        // silent.
        const std::lock_guard<std::mutex> guard(lock);
        if (said.contains(path))
            return fd;
        said.insert(path);
    }
    MsgWarn(SideFileTexts::cannotServe(cannotUse, path, reason, meanwhile));
    return fd;
}

}  // namespace ByteLocks
