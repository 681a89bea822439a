#pragma once
#include <QString>

/// The byte-range locks that the program's files beside a database carry between processes (and PCs:
/// they travel over the network share like the engine's own, and the system drops them when a process
/// ends): the writers' marks (WriterTurns), the marks of the builds before this one (LongReads) and the
/// backup's hold on its partial copy (BackupCopy). Where the system has no such locks, nothing opens and nothing is held.
namespace ByteLocks {

/// A lock on a range of bytes.
enum class Lock {
    Shared,
    Exclusive,
    /// No lock: lets go of one.
    None,
};

/// Who holds a lock that is set.
enum class Owner {
    /// The process, on every descriptor of the file (the usual locks).
    Process,
    /// The open file whose descriptor set it, where the system has such locks (the process's otherwise).
    OpenFile,
};

/// A range of bytes that another holds locked; length 0 runs to the end of the file, however long.
struct Range {
    long long start = 0;
    long long length = 0;
};

/// Opens, made when missing, the small file `path` beside a database whose bytes carry locks. Reading is
/// enough for shared locks and for asking about others', so a file that another user made serves as well.
/// The open never waits (a pipe of that name would wait for a writer), never follows a link (whose target
/// may lie anywhere, or be made by the open), and the file serves only when it is a regular file whose
/// bytes the system locks (a share whose lock service does not answer refuses them). The descriptor
/// (closed with closeSideFile), or -1 with why, in the user's words, in `reason` when given.
int openSideFile(const QString& path, QString* reason = nullptr);
/// Closes a descriptor of a file whose bytes carry locks: the process lets go of every lock it holds on the
/// file then, through whichever descriptor it set them.
void closeSideFile(int fd);
/// openSideFile, and where the file cannot serve, a warning, once in a run for each file: `cannotUse` (what
/// the file is for, that it cannot be used), the file, why, and `meanwhile` (what goes on without it).
int openSideFileOrSay(const QString& path, const QString& cannotUse, const QString& meanwhile);

/// Sets, without waiting, the lock `lock` on `length` bytes from `start` (0: to the end of the file);
/// false when another holds a lock that stands in the way, or the system refuses.
bool setLock(int fd, Lock lock, long long start, long long length, Owner owner = Owner::Process);

/// True when another holds a lock on some byte of the `length` bytes from `start` (0: to the end of the
/// file): this much every file system answers faithfully, a network share's too. The system names one lock
/// at a time, given in `held` when asked for, but over a share what it names may be the range asked
/// rather than the holder's (LockCalls::Answers::RangeAsked): take it as a hint to be checked. The usual locks of
/// this process are never named on a local disk: they never stand in its own way. Where the system names
/// them (a share without POSIX semantics: LockCalls::Answers::RangeAskedOwnToo, which a trial lock tells once for each
/// file system), the locks this process set with setLock are left out of the question: only the
/// bytes of the range that none of them covers are asked about, and a byte that this process holds itself
/// counts as held by no other (which it cannot tell).
bool heldByAnother(int fd, long long start, long long length, Range* held = nullptr);

/// What is known of other processes' locks on a range of a file.
enum class Others {
    /// No other holds a lock on a byte of the range.
    Free,
    /// Another holds one.
    Hold,
    /// The system would name this process's own lock on the range as well, and there is one: whether
    /// another holds one beside it cannot be told.
    NotKnown,
};
/// What is known of other processes' locks on `length` bytes from `start` of a file that this process
/// also locks otherwise than through setLock (the database file, which the engine locks): as heldByAnother
/// where the system never names the process's own locks, or while the process holds none on the range
/// (the system's table of locks tells, whoever set them); NotKnown otherwise.
Others othersOn(int fd, long long start, long long length);

}  // namespace ByteLocks
