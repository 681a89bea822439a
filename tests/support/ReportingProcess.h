#pragma once
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/AppError.h"
#include "db/DBReadRun.h"
#include "db/modMDB_Func.h"
#include "support/LockingProcess.h"

/// The pipe on which a child process tells the test what became of each of its reads or runs, one byte
/// each; a full pipe (the test not asking for a while) drops a byte rather than holding the child up.
struct ChildTells {
    ChildTells()
    {
        if (::pipe2(pipe, O_NONBLOCK) != 0)
            pipe[0] = pipe[1] = -1;
    }
    ~ChildTells()
    {
        for (const int fd : pipe)
            ::close(fd);
    }
    ChildTells(const ChildTells&) = delete;
    ChildTells& operator=(const ChildTells&) = delete;

    /// In the child.
    void tell(char byte) const { (void)::write(pipe[1], &byte, 1); }
    /// The bytes told since the last call.
    std::vector<char> told() const
    {
        std::vector<char> bytes;
        char some[256];
        for (ssize_t n; (n = ::read(pipe[0], some, sizeof some)) > 0;)
            bytes.insert(bytes.end(), some, some + n);
        return bytes;
    }
    /// The outcomes told since the last call, 'y' for one that went through.
    std::vector<bool> outcomes() const
    {
        std::vector<bool> made;
        for (const char byte : told())
            made.push_back(byte == 'y');
        return made;
    }

    int pipe[2];
};

/// A read that takes about `ms` on the program's connection of a child: a row of the file's schema read
/// `ms / 50` times, each time in 50 ms spent asleep, as a slow share or a loaded PC reads. addSlowly() makes
/// the function it calls.
inline const QString kSlowRead = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                                                " SELECT count(slowly(i)) FROM n, (SELECT name FROM sqlite_master LIMIT 1)");
inline int slowReadRows(int ms)
{
    return std::max(1, ms / 50);
}
inline bool addSlowly(sqlite3* db)
{
    const auto slowly = [](sqlite3_context* context, int, sqlite3_value** values) {
        ::poll(nullptr, 0, 50);
        sqlite3_result_value(context, values[0]);
    };
    return sqlite3_create_function(db, "slowly", 1, SQLITE_UTF8, nullptr, slowly, nullptr, nullptr) == SQLITE_OK;
}

/// addSlowly for every connection the calling process opens from now on (the read connections of a
/// report's threads among them). For the child processes of the tests.
inline bool addSlowlyEverywhere()
{
    const auto init = [](sqlite3* db, char**, const sqlite3_api_routines*) { return addSlowly(db) ? SQLITE_OK : SQLITE_ERROR; };
    return sqlite3_auto_extension(reinterpret_cast<void (*)()>(+init)) == SQLITE_OK;
}

/// A report of another PC that runs as the program's reports run (DBReadOneState), in a process of its own:
/// a forked child that connects to the database file and makes runs one after another, each of them one
/// statement that reads for about `runMs` (kSlowRead) on a thread's read connection, as the fee runs read,
/// until it is ended. It tells runs() each run that counted and how many times the work was begun for it
/// (more than once where a run was made again, spoilt by a save). The calling process's connection must be
/// closed while it starts.
class ReportRunProcess : public ProcessHoldingLocks {
public:
    ReportRunProcess(const QString& databaseFile, int runMs) : ReportRunProcess(std::make_shared<Told>(databaseFile, runMs)) {}

    /// The runs that counted since the last call: for each, the times its work was begun.
    std::vector<int> runs()
    {
        const std::vector<char> told = m_told->told();
        return std::vector<int>(told.begin(), told.end());
    }
    /// Waits up to `ms` for the next run that counts, and tells how many times its work was begun (0: none
    /// came).
    int nextRun(int ms)
    {
        pollfd ready{m_told->pipe[0], POLLIN, 0};
        char begun = 0;
        return ::poll(&ready, 1, ms) == 1 && ::read(m_told->pipe[0], &begun, 1) == 1 ? begun : 0;
    }

private:
    struct Told : ChildTells {
        Told(const QString& file, int runMs) : file(file), rows(slowReadRows(runMs)) {}
        QString file;
        int rows;
    };

    explicit ReportRunProcess(const std::shared_ptr<Told>& told)
        : ProcessHoldingLocks(
            [told] {
                SetDBBusyTimeout(3000);
                return addSlowlyEverywhere() && DBConnect(told->file, QString(), false, false);
            },
            [told] {
                char begun = 0;
                try {
                    DBReadOneState([&] {
                        ++begun;
                        const std::vector<std::unique_ptr<DBReadConnection>> threads = DBReadConnection::take(1);
                        if (threads.empty())
                            DBGetValue(kSlowRead, {told->rows});
                        else
                            threads.front()->queryRows(kSlowRead, {told->rows}, [](const QueryRow&) {});
                    });
                } catch (const AppError&) {
                    begun = 0;  // a run that failed
                }
                told->tell(begun);
            }),
          m_told(told)
    {
    }

    std::shared_ptr<Told> m_told;
};
