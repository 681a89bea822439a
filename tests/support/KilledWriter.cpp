/*
 * Forks a child that opens its own database connection and writes one byte into a pipe at each
 * mark, while the parent counts the bytes and then kills it. KillWriterAfter runs on
 * KillWorkerAfter, its work being an endless loop of saves.
 */
#include "support/KilledWriter.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "db/modMDB_Func.h"

bool KillWorkerAfter(const QString& dbPath, int marks, const std::function<void(const std::function<void()>& tell)>& work)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::close(ready[0]);
        if (!DBConnect(dbPath, QString()))
            ::_exit(2);
        work([&ready] {
            const char done = 1;
            if (::write(ready[1], &done, 1) != 1)
                ::_exit(4);
        });
        ::_exit(3);
    }
    ::close(ready[1]);
    int seen = 0;
    char done = 0;
    // The parent's writing end must be closed by now: a child that ends early then gives end of
    // file here, not an endless wait.
    while (seen < marks && ::read(ready[0], &done, 1) == 1)
        ++seen;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    return seen == marks && WIFSIGNALED(status);
}

bool KillWriterAfter(const QString& dbPath, int saves, const std::function<bool(int i)>& save)
{
    return KillWorkerAfter(dbPath, saves, [&save](const std::function<void()>& tell) {
        for (int i = 0;; ++i) {
            if (!save(i))
                return;
            tell();
        }
    });
}
