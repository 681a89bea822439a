#include "db/EnginePendingLock.h"

#include <algorithm>
#include <cstring>

#include "db/LockCalls.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace EnginePendingLock {

namespace {

using EngineFileLayer::File;

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr long long ns(std::chrono::milliseconds ms)
{
    return std::chrono::nanoseconds(ms).count();
}

#ifdef Q_OS_UNIX

/// The engine's pending lock on a database file: the byte at 1 GiB.
constexpr off_t kPendingByte = 0x40000000;

/// The head of the system's layer's file ("unix"): its descriptor follows three pointers, as it has in every
/// release of the engine for many years.
struct UnixFileHead {
    const void* methods;
    const void* vfs;
    const void* inode;
    int descriptor;
};

/// How setting or letting go of the pending lock went.
enum class Pending {
    Done,
    /// Another holds a lock in the way (a reader that takes its read lock in that moment).
    Busy,
    /// The system refused otherwise: the engine's own call meets the same, and says so.
    Failed,
};

Pending setPending(int fd, short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = kPendingByte;
    range.l_len = 1;
    if (LockCalls::lockCall(fd, F_SETLK, &range) == 0)
        return Pending::Done;
    return errno == EAGAIN || errno == EACCES ? Pending::Busy : Pending::Failed;
}

#endif

void startWait(File& own, long long now)
{
    own.pendingSince = now;
    own.pendingLetGo = false;
    own.gapUntil = 0;
    own.nextGap = ns(kFirstGap);
}

}  // namespace

#ifdef Q_OS_UNIX

int descriptorOf(const File& own)
{
    const sqlite3_vfs* lower = EngineFileLayer::lower();
    if (!lower || std::strcmp(lower->zName, "unix") != 0 || !own.lower->pMethods || !own.name)
        return -1;
    const int fd = reinterpret_cast<const UnixFileHead*>(own.lower)->descriptor;
    struct stat opened {};
    struct stat named {};
    if (fd < 0 || ::fstat(fd, &opened) != 0 || ::stat(own.name, &named) != 0 || opened.st_dev != named.st_dev
        || opened.st_ino != named.st_ino)
        return -1;
    return fd;
}

int lockExclusive(File& own)
{
    sqlite3_file* lower = own.lower;
    if (own.descriptor < 0)
        return lower->pMethods->xLock(lower, SQLITE_LOCK_EXCLUSIVE);
    const long long now = nowNs();
    if (own.pendingSince == 0) {
        // The layer takes the pending lock first: once the exclusive lock is refused, the system's layer is
        // known to hold it (it takes it again over the layer's, which changes nothing). Refused, the system's
        // layer has taken nothing, and the next try begins the same way.
        const Pending taken = setPending(own.descriptor, F_WRLCK);
        if (taken == Pending::Busy)
            return SQLITE_BUSY;
        if (taken == Pending::Failed)
            return lower->pMethods->xLock(lower, SQLITE_LOCK_EXCLUSIVE);
        startWait(own, now);
    } else if (own.pendingLetGo && now >= own.gapUntil) {
        // The gap is over: the system's layer believes it holds the pending lock still, and goes straight
        // for the exclusive lock; the layer takes the pending lock again first. A reader that takes its read
        // lock in that very moment holds the byte: the next try takes it.
        if (setPending(own.descriptor, F_WRLCK) == Pending::Busy)
            return SQLITE_BUSY;
        own.pendingLetGo = false;
        own.pendingSince = now;
    }
    // In a gap the exclusive lock is asked for straight: it is granted once no reader is left, and the
    // readers that come meanwhile are refused by it as by the pending lock.
    const int rc = lower->pMethods->xLock(lower, SQLITE_LOCK_EXCLUSIVE);
    if (rc == SQLITE_OK || (rc & 0xff) != SQLITE_BUSY || own.pendingLetGo || now - own.pendingSince < ns(kHoldAtMost))
        return rc;
    // The readers it waits for stayed all the stretch: the others come in for a gap.
    if (setPending(own.descriptor, F_UNLCK) == Pending::Done) {
        own.pendingLetGo = true;
        own.gapUntil = now + own.nextGap;
        own.nextGap = std::min(own.nextGap * 2, ns(kLongestGap));
    }
    return rc;
}

bool heldByAnother(const File& own)
{
    if (own.descriptor < 0)
        return false;
    // A read lock on the byte is what a reader takes first: a question of that kind names only a write lock
    // there, never a read lock that another reader takes in that moment.
    struct flock range {};
    range.l_type = F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = kPendingByte;
    range.l_len = 1;
    return LockCalls::lockCall(own.descriptor, F_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

#else

int descriptorOf(const File&)
{
    return -1;
}

int lockExclusive(File& own)
{
    return own.lower->pMethods->xLock(own.lower, SQLITE_LOCK_EXCLUSIVE);
}

bool heldByAnother(const File&)
{
    return false;
}

#endif

void over(File& own)
{
    own.pendingSince = 0;
    own.pendingLetGo = false;
    own.gapUntil = 0;
    own.nextGap = 0;
}

}  // namespace EnginePendingLock
