#include "db/EnginePendingLock.h"

#include <cstring>
#include <map>
#include <mutex>

#include "db/EngineFiles.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace EnginePendingLock {

namespace {

using EngineFileLayer::File;
using EngineFileLayer::FileKey;

#ifdef Q_OS_UNIX

/// The engine's pending lock on a database file: a write lock on the byte at 1 GiB.
constexpr long long kPendingByte = 0x40000000LL;

/// Under `mutex`: the layer's own descriptors of database files, one for each, never closed.
struct Descriptors {
    std::mutex mutex;
    std::map<FileKey, int> files;
};

Descriptors* s_descriptors = nullptr;

Descriptors& descriptors()
{
    static std::once_flag made;
    std::call_once(made, [] {
        s_descriptors = new Descriptors;
        ::pthread_atfork([] { s_descriptors->mutex.lock(); }, [] { s_descriptors->mutex.unlock(); },
                         [] { s_descriptors->mutex.unlock(); });
    });
    return *s_descriptors;
}

/// The head of the system's layer's file ("unix"): its descriptor follows three pointers, as it has in every
/// release of the engine for many years.
struct UnixFileHead {
    const void* methods;
    const void* vfs;
    const void* inode;
    int descriptor;
};

/// The descriptor through which the system's layer locks the file of `own`, where its file is laid out as
/// UnixFileHead says and the descriptor is of that very file; -1 otherwise. The locks of a share without
/// POSIX semantics belong to the descriptor that set them: the pending lock is let go and taken again
/// through the one the engine took it through.
int enginesDescriptorOf(const File& own)
{
    const sqlite3_vfs* lower = EngineFileLayer::lower();
    if (!lower || std::strcmp(lower->zName, "unix") != 0 || !own.lower->pMethods)
        return -1;
    const int fd = reinterpret_cast<const UnixFileHead*>(own.lower)->descriptor;
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || quint64(st.st_dev) != own.key.device || quint64(st.st_ino) != own.key.inode)
        return -1;
    return fd;
}

/// The descriptor through which the layer lets go of the file's pending lock and takes it again: the
/// engine's own (enginesDescriptorOf), else the layer's, opened for writing (a write lock needs it) the
/// first time a commit on the file lets readers in and never closed; -1 when the file does not open so.
int descriptorOf(const File& own)
{
    if (const int engines = enginesDescriptorOf(own); engines >= 0)
        return engines;
    Descriptors& files = descriptors();
    const std::lock_guard<std::mutex> guard(files.mutex);
    if (const auto known = files.files.find(own.key); known != files.files.end())
        return known->second;
    const int fd = ::open(own.name, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return -1;  // a descriptor that fstat refuses is left open: closing it would let go of the process's locks
    const FileKey opened{quint64(st.st_dev), quint64(st.st_ino)};
    files.files[opened] = fd;
    // Another file put in its place since the engine opened it is kept for its own commits.
    return opened.device == own.key.device && opened.inode == own.key.inode ? fd : -1;
}

/// How setting or letting go of the pending lock went.
enum class Pending {
    Done,
    /// Another holds a lock in the way.
    Busy,
    /// The system refused otherwise: the engine's own call meets the same, and says so.
    Failed,
};

Pending setPending(int fd, short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = off_t(kPendingByte);
    range.l_len = 1;
    if (::fcntl(fd, F_SETLK, &range) == 0)
        return Pending::Done;
    return errno == EAGAIN || errno == EACCES ? Pending::Busy : Pending::Failed;
}

#endif

}  // namespace

int takeCommitLock(File& own)
{
    // The system's layer takes the pending lock first, and keeps it when the exclusive lock is refused (the
    // readers there are stay, and no new one comes in); but where the layer let go of it, the system's layer
    // believes it holds it still and goes straight for the exclusive lock: the layer takes the pending lock
    // again first, through its descriptor. (Should the system's layer have been refused the pending lock
    // itself, by a reader taking its read lock in that moment, the layer takes it for held all the same:
    // letting go of a lock not held changes nothing, and the next try takes it as the first did.)
#ifdef Q_OS_UNIX
    if (own.pendingLetGo) {
        const int fd = descriptorOf(own);
        if (fd >= 0 && setPending(fd, F_WRLCK) == Pending::Busy)
            return SQLITE_BUSY;
    }
#endif
    own.pendingLetGo = false;
    const int rc = own.lower->pMethods->xLock(own.lower, SQLITE_LOCK_EXCLUSIVE);
    own.level = rc == SQLITE_OK ? SQLITE_LOCK_EXCLUSIVE : SQLITE_LOCK_PENDING;
    return rc;
}

}  // namespace EnginePendingLock

namespace EngineFiles {

bool keepsReadersOut(sqlite3* db)
{
    const EngineFileLayer::File* own = EngineFileLayer::mainFileOf(db);
    return own && own->level == SQLITE_LOCK_PENDING && !own->pendingLetGo;
}

bool letReadersIn(sqlite3* db)
{
#ifdef Q_OS_UNIX
    EngineFileLayer::File* own = EngineFileLayer::mainFileOf(db);
    if (!own || own->level != SQLITE_LOCK_PENDING || own->pendingLetGo)
        return false;
    const int fd = EnginePendingLock::descriptorOf(*own);
    if (fd < 0 || EnginePendingLock::setPending(fd, F_UNLCK) != EnginePendingLock::Pending::Done)
        return false;
    own->pendingLetGo = true;
    return true;
#else
    Q_UNUSED(db);
    return false;
#endif
}

}  // namespace EngineFiles
