#pragma once
#include <QtGlobal>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/types.h>

/// The book of the usual locks that this process set through ByteLocks::setLock, and what is known of each
/// file system: whether it names the process's own locks when asked about others' (a share without POSIX
/// semantics), so that the questions leave them out.
namespace OwnLocks {

/// The file a descriptor is of.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator<(const FileId& other) const { return device != other.device ? device < other.device : inode < other.inode; }
};

/// The file of fd; false when the system does not say.
bool fileOf(int fd, FileId* file);

/// The usual locks that this process set through setLock, file by file, as runs of bytes [start, end)
/// (of either kind: each stands in the way of the exclusive lock that every question asks about), and what
/// is known of each file system. Under `mutex` from a question's first call to the system to its last, and
/// from a lock's call to its record, so that no question meets a lock of this process that is set and not
/// yet recorded (the marks move on a thread of their own). A child process holds none of its parent's
/// locks, and starts with none recorded.
struct Book {
    std::mutex mutex;
    std::map<FileId, std::map<long long, long long>> files;
    /// Whether the system names the process's own locks, for each way of answering and file system.
    std::map<std::pair<int, dev_t>, bool> namesOwn;
    std::minstd_rand random{std::random_device{}()};

    /// Records [start, end) as held (or no longer held) by this process.
    void record(const FileId& file, long long start, long long end, bool held);

    /// The parts of [start, end) that no recorded lock of this process covers.
    std::vector<std::pair<long long, long long>> uncovered(const FileId& file, long long start, long long end) const;

    /// Whether the system names this process's own locks on fd's file system: a lock of this process on a
    /// byte that no one else holds, set for a moment, is asked about; where another holds each byte tried,
    /// the kind of file system says (the Linux SMB client's, unless told otherwise). Learnt once for each
    /// file system and way of answering.
    bool namesOwnLocks(int fd, const FileId& file);

private:
    bool probe(int fd);
};

/// The process's book, made at the first call.
Book& book();

}  // namespace OwnLocks

#endif
