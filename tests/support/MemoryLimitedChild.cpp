/*
 * Runs work in a forked child under a data memory limit and carries its outcome back as an exit
 * code, which the parent turns into a ChildEnd. A failed start and a death by signal both come
 * back as Crashed.
 */
#include "support/MemoryLimitedChild.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "db/modMDB_Func.h"

namespace {

/// The process's data memory in bytes (VmData of /proc/self/status), 0 when it cannot be read.
std::size_t dataBytes()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmData:", 7) == 0 && std::sscanf(line + 7, "%ld", &kb) == 1)
            break;
    std::fclose(status);
    return std::size_t(kb) * 1024;
}

enum Exit { kPassed = 0, kFailed = 1, kOutOfMemory = 3, kNoStart = 4 };

}  // namespace

ChildEnd RunWithMemoryLimit(const QString& dbPath, std::size_t moreBytes, const std::function<bool()>& work)
{
    // Text still buffered here would be copied into the child and written twice, as the child
    // flushes too before _exit.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return ChildEnd::Crashed;
    if (child == 0) {
        int exit = kNoStart;
        try {
            if (dbPath.isEmpty() || DBConnect(dbPath, QString())) {
                // Measured after the connection is made, so its memory is not taken from the
                // allowance: 40 MB held and 10 MB more give a limit of 50 MB. A base of 0 means
                // unreadable and leaves kNoStart.
                const std::size_t base = dataBytes();
                const rlimit limit{base + moreBytes, base + moreBytes};
                if (base > 0 && ::setrlimit(RLIMIT_DATA, &limit) == 0)
                    exit = work() ? kPassed : kFailed;
            }
        } catch (const std::bad_alloc&) {
            exit = kOutOfMemory;
        } catch (...) {
            exit = kFailed;
        }
        std::fflush(nullptr);
        ::_exit(exit);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return ChildEnd::Crashed;
    switch (WEXITSTATUS(status)) {
    case kPassed: return ChildEnd::Passed;
    case kFailed: return ChildEnd::Failed;
    case kOutOfMemory: return ChildEnd::OutOfMemory;
    default: return ChildEnd::Crashed;
    }
}
