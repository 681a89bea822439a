/*
 * Tells whether this process holds a POSIX lock overlapping a byte range of a file, by reading
 * /proc/locks into memory and then checking it line by line. A failed open or read answers true,
 * so an unknown state counts as locked.
 */
#include "db/SystemLockTable.h"

#ifdef Q_OS_UNIX

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <unistd.h>

#include "db/LockCalls.h"

namespace SystemLockTable {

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
        // On a waiter's line the arrow shifts the fields by one, so the pid is read from a word
        // and the extraction fails.
        if (!(fields >> number >> kind >> mode >> type >> pid >> file >> from >> to) || kind != "POSIX" || pid != self)
            continue;
        const size_t inodeAt = file.rfind(':');
        // The inode is the decimal part after the last colon, 5678 in "fe:00:5678".
        if (inodeAt == std::string::npos || std::strtoull(file.c_str() + inodeAt + 1, nullptr, 10) != inode)
            continue;
        const long long first = std::strtoll(from.c_str(), nullptr, 10);
        const long long last = to == "EOF" ? LockCalls::kToTheEnd : std::strtoll(to.c_str(), nullptr, 10);
        // The table's last byte is inclusive while `end` is exclusive: a lock on 100 to 199 meets
        // [199, 300) but not [200, 300).
        if (first < end && last >= start)
            return true;
    }
    return false;
}

}  // namespace SystemLockTable

#endif
