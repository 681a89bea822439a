#pragma once
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/types.h>

/// The system's table of the locks that processes hold on files (/proc/locks), whoever set them: the
/// engine's locks on the database file too, which the process sets past ByteLocks.
namespace SystemLockTable {

/// True when this process holds a usual lock on some byte of [start, end) of the file `inode`, as the
/// table says; true as well when the table cannot be read. (The table names a file by its device as the
/// kernel numbers it, which is not always the number stat gives: the inode alone is matched, which at
/// worst takes another file's lock for one on this file.)
bool ownLockOn(ino_t inode, long long start, long long end);

}  // namespace SystemLockTable

#endif
