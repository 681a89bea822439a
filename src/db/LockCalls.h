#pragma once

#include <QtGlobal>
#include <limits>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#endif

/// How the file system under the files beside a database answers the lock calls of fcntl: as the system
/// does, or, for tests and benchmarks, as another file system would (ByteLocks::answerAs). Every lock call
/// of ByteLocks goes through here.
namespace LockCalls {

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
