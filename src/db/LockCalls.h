#pragma once

#include <QtGlobal>
#include <limits>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#endif

/// How the file system under the files beside a database answers the lock calls of fcntl: as the system
/// does, or, for tests and benchmarks, as another file system would (answerAs). Every lock call of
/// ByteLocks and OwnLocks goes through here.
namespace LockCalls {

/// How the file system under the files answers the lock calls. Every process answers as the system does,
/// unless a test or a benchmark has its processes answer as another file system would: then the
/// environment's EQUIP_LOCK_ANSWERS ("range-asked", "range-asked-own-too", "none"), which child processes
/// inherit, says how.
enum class Answers {
    /// As the system under the file answers (a local disk's names the holder's lock when asked).
    System,
    /// As the Linux SMB client answers for a file on a share: it can only try a lock on the server, so it
    /// answers faithfully whether the range asked is held, but names the range asked, not the holder's.
    RangeAsked,
    /// As the Linux SMB client answers for a file on a share without POSIX semantics (a Windows server's, a
    /// Samba server's over SMB2 or 3 unless mounted with `posix`): as RangeAsked, but it first looks in its
    /// own list of the locks that this PC holds on the file, and names any of them that overlaps the range
    /// (an exclusive question passes over none): a lock of this very process too, on any descriptor, the
    /// engine's own among them.
    RangeAskedOwnToo,
    /// As a file system without byte-range locks (a network mount whose lock service does not run): every
    /// lock and every question fails (ENOLCK).
    None,
};
/// How this process answers from now on, and the child processes it starts after.
void answerAs(Answers answers);
Answers answers();

/// The end of a range that runs to the end of the file, however long.
inline constexpr long long kToTheEnd = std::numeric_limits<long long>::max();

#ifdef Q_OS_UNIX
/// A question about `[from, to)` (to kToTheEnd: to the end of the file): whether an exclusive lock could be
/// set there, which any lock of another stands in the way of.
struct flock question(long long from, long long to);

/// A lock call of fcntl (set or query) as the file system this process answers as would take it.
int lockCall(int fd, int command, struct flock* range);

/// Whether the system names a lock on `[from, to)` of fd's file when asked (another's, or the process's own
/// where the system names those), given in `answer` when asked for.
bool named(int fd, long long from, long long to, struct flock* answer = nullptr);
#endif

}  // namespace LockCalls
