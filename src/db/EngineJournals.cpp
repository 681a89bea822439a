#include "db/EngineJournals.h"

#include <QtGlobal>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace EngineJournals {

namespace {

std::atomic<void (*)(const char*)> s_beforeEnds{nullptr};

#ifdef Q_OS_UNIX

/// The layer's own descriptors of the rollback journals the system's layer opened, by the journal's name:
/// one for each name, of its latest open. A save's journal is opened, written, closed and deleted by one
/// connection, which holds the database file's write lock all along: no other connection of the process
/// opens a journal of that name meanwhile.
std::mutex s_lock;
std::map<std::string, int> s_kept;

/// Takes the descriptor kept of journal `name` out of the book; -1 where none is kept.
int takeKept(const char* name)
{
    const std::lock_guard<std::mutex> lock(s_lock);
    const auto it = s_kept.find(name);
    if (it == s_kept.end())
        return -1;
    const int fd = it->second;
    s_kept.erase(it);
    return fd;
}

/// Empties the journal the descriptor stands for and syncs that to the disk (the connection runs with
/// synchronous = FULL): from then on it is never played back, wherever it is. False where the system
/// refused either step (a journal opened for reading only is never emptied so).
bool empty(int fd)
{
    if (::ftruncate(fd, 0) != 0)
        return false;
#ifdef Q_OS_LINUX
    return ::fdatasync(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

/// Whether `name` stands for the file of descriptor `fd` (a link under the name as itself).
bool names(const char* name, int fd)
{
    struct stat kept {};
    struct stat named {};
    return ::fstat(fd, &kept) == 0 && ::lstat(name, &named) == 0 && kept.st_dev == named.st_dev && kept.st_ino == named.st_ino;
}

#endif

}  // namespace

#ifdef Q_OS_UNIX

void opened(const char* name, int fd)
{
    if (!name || fd < 0)
        return;
    const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    int earlier = -1;
    {
        const std::lock_guard<std::mutex> lock(s_lock);
        const auto it = s_kept.find(name);
        if (it != s_kept.end()) {
            earlier = it->second;
            s_kept.erase(it);
        }
        if (kept >= 0)
            s_kept.emplace(name, kept);
    }
    // The journal of an earlier open of the name that was never deleted (a save whose commit failed, played
    // back since or still waiting for it): the layer lets go of it untouched.
    if (earlier >= 0)
        ::close(earlier);
}

int remove(sqlite3_vfs* lower, const char* name, int syncDir)
{
    const int fd = name ? takeKept(name) : -1;
    if (fd < 0)
        return lower->xDelete(lower, name, syncDir);
    if (void (*const hook)(const char*) = s_beforeEnds.load())
        hook(name);
    const bool ended = empty(fd);
    const bool same = names(name, fd);
    ::close(fd);
    if (same) {
        // The name still stands for the journal: it goes, as the engine asked. Once emptied, the save is ended
        // even where the system refuses to delete the name: the empty file left there is never played back.
        const int rc = lower->xDelete(lower, name, syncDir);
        return ended ? SQLITE_OK : rc;
    }
    // The journal was moved away (and something else, or nothing, stands under its name): what stands there
    // is another program's. The save is ended where the journal was emptied; where the system refused that,
    // the journal stays as it is, to be played back, and the save is told as failed.
    return ended ? SQLITE_OK : SQLITE_IOERR_DELETE;
}

#else

void opened(const char*, int)
{
}

int remove(sqlite3_vfs* lower, const char* name, int syncDir)
{
    return lower->xDelete(lower, name, syncDir);
}

#endif

void beforeEndsForTests(void (*hook)(const char* name))
{
    s_beforeEnds = hook;
}

}  // namespace EngineJournals
