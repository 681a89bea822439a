#include "db/OwnLocks.h"

#ifdef Q_OS_UNIX

#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include "db/LockCalls.h"

namespace OwnLocks {

namespace {

/// The bytes, one of them chosen at random each time, on which a lock of this process is set for a moment
/// to learn whether the system names the process's own locks: past every mark of the files beside a
/// database, and past the engine's locks on the database file (the 512 bytes from 1 GiB), which a lock of
/// this process here never meets.
constexpr off_t kProbeBytesFrom = (off_t(1) << 30) + (off_t(1) << 20);
constexpr int kProbeBytes = 4096;
/// What statfs names the Linux SMB client's file systems by.
constexpr unsigned long kCifsMagic = 0xFF534D42UL;
constexpr unsigned long kSmb2Magic = 0xFE534D42UL;

Book* s_book = nullptr;

}  // namespace

bool fileOf(int fd, FileId* file)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    *file = FileId{st.st_dev, st.st_ino};
    return true;
}

void Book::record(const FileId& file, long long start, long long end, bool held)
{
    std::map<long long, long long>& runs = files[file];
    auto run = runs.upper_bound(start);
    if (run != runs.begin() && std::prev(run)->second > start)
        --run;
    std::vector<std::pair<long long, long long>> outside;
    while (run != runs.end() && run->first < end) {
        if (run->first < start)
            outside.emplace_back(run->first, start);
        if (run->second > end)
            outside.emplace_back(end, run->second);
        run = runs.erase(run);
    }
    for (const auto& [from, to] : outside)
        runs[from] = to;
    if (held)
        runs[start] = end;
    if (runs.empty())
        files.erase(file);
}

std::vector<std::pair<long long, long long>> Book::uncovered(const FileId& file, long long start, long long end) const
{
    std::vector<std::pair<long long, long long>> parts;
    long long from = start;
    if (const auto recorded = files.find(file); recorded != files.end()) {
        const std::map<long long, long long>& runs = recorded->second;
        auto run = runs.upper_bound(start);
        if (run != runs.begin())
            --run;
        for (; run != runs.end() && run->first < end; ++run) {
            if (run->second <= from)
                continue;
            if (run->first > from)
                parts.emplace_back(from, run->first);
            from = run->second;
        }
    }
    if (from < end)
        parts.emplace_back(from, end);
    return parts;
}

bool Book::namesOwnLocks(int fd, const FileId& file)
{
    const std::pair<int, dev_t> key{int(LockCalls::answers()), file.device};
    if (const auto known = namesOwn.find(key); known != namesOwn.end())
        return known->second;
    const bool names = probe(fd);
    namesOwn[key] = names;
    return names;
}

bool Book::probe(int fd)
{
    std::uniform_int_distribution<int> anyByte(0, kProbeBytes - 1);
    for (int tries = 0; tries < 4; ++tries) {
        const long long byte = kProbeBytesFrom + anyByte(random);
        if (LockCalls::named(fd, byte, byte + 1))
            continue;  // another's lock lies there
        struct flock own {};
        own.l_type = F_RDLCK;
        own.l_whence = SEEK_SET;
        own.l_start = off_t(byte);
        own.l_len = 1;
        if (LockCalls::lockCall(fd, F_SETLK, &own) != 0) {
            if (errno == EAGAIN || errno == EACCES)
                continue;
            return false;  // no locks at all: none is named
        }
        const bool namedWhileOwn = LockCalls::named(fd, byte, byte + 1);
        own.l_type = F_UNLCK;
        LockCalls::lockCall(fd, F_SETLK, &own);
        if (!namedWhileOwn)
            return false;
        if (!LockCalls::named(fd, byte, byte + 1))
            return true;  // named while this process held it, and only then
    }
    struct statfs system {};
    return ::fstatfs(fd, &system) == 0
           && (static_cast<unsigned long>(system.f_type) == kCifsMagic
               || static_cast<unsigned long>(system.f_type) == kSmb2Magic);
}

Book& book()
{
    static std::once_flag made;
    std::call_once(made, [] {
        s_book = new Book;
        ::pthread_atfork([] { s_book->mutex.lock(); }, [] { s_book->mutex.unlock(); },
                         [] {
                             s_book->files.clear();
                             s_book->mutex.unlock();
                         });
    });
    return *s_book;
}

}  // namespace OwnLocks

#endif
