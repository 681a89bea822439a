#pragma once
#include <QFile>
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
#include "db/LongReads.h"
#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"
#include "support/LockingProcess.h"

/// A report of another PC in a process of its own: a forked child that connects to the database file,
/// says that a report reads as DBReadOneState does (LongReads) and reads once, and then, its reads still
/// going on, works (keeps a core busy, as a report does between its statements) or sleeps (blocked in
/// something other than reading), until it is ended. stop() freezes it as a PC that hangs. The calling
/// process's connection must be closed while it starts: a forked child must not share it.
class ReportingProcess : public ProcessHoldingLocks {
public:
    enum class Meanwhile { Works, Sleeps };

    ReportingProcess(const QString& databaseFile, Meanwhile meanwhile)
        : ProcessHoldingLocks(
            [databaseFile] {
                if (!DBConnect(databaseFile, QString(), false, false))
                    return false;
                // Held until the child is ended.
                new LongReads::Hold(DBNativeHandle(), LongReads::Mark::Reads);
                DBGetValue(QStringLiteral("SELECT count(*) FROM sqlite_master"));
                return true;
            },
            [meanwhile] {
                volatile unsigned long work = 0;
                while (meanwhile == Meanwhile::Works)
                    work = work + 1;
                ::pause();
            })
    {
    }

    /// True once the child reads.
    bool reading() const { return locked(); }
};

/// A report of another PC that runs as the program's reports run (DBReadOneState), in a process of its own:
/// a forked child that connects to the database file and makes runs one after another, each of them one
/// statement that reads for about `runMs` (a row of the file's schema read `runMs / 50` times, each time in
/// 50 ms spent asleep, as a slow share or a loaded PC reads), until it is ended. It tells runs() each run
/// that counted and how many times the work was begun for it (more than once where a run was made again:
/// spoilt by a save, or given way to one). The calling process's connection must be closed while it starts.
class ReportRunProcess : public ProcessHoldingLocks {
public:
    ReportRunProcess(const QString& databaseFile, int runMs) : ReportRunProcess(std::make_shared<Told>(databaseFile, runMs)) {}

    /// The runs that counted since the last call: for each, the times its work was begun.
    std::vector<int> runs()
    {
        std::vector<int> made;
        char begun[64];
        for (ssize_t n; (n = ::read(m_told->pipe[0], begun, sizeof begun)) > 0;)
            made.insert(made.end(), begun, begun + n);
        return made;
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
    struct Told {
        Told(const QString& file, int runMs) : file(file), rows(std::max(1, runMs / 50))
        {
            if (::pipe2(pipe, O_NONBLOCK) != 0)
                pipe[0] = pipe[1] = -1;
        }
        ~Told()
        {
            for (const int fd : pipe)
                ::close(fd);
        }
        QString file;
        int rows;
        int pipe[2];
    };

    explicit ReportRunProcess(const std::shared_ptr<Told>& told)
        : ProcessHoldingLocks(
            [told] {
                SetDBBusyTimeout(3000);
                if (!DBConnect(told->file, QString(), false, false))
                    return false;
                const auto slowly = [](sqlite3_context* context, int, sqlite3_value** values) {
                    ::poll(nullptr, 0, 50);
                    sqlite3_result_value(context, values[0]);
                };
                return sqlite3_create_function(DBNativeHandle(), "slowly", 1, SQLITE_UTF8, nullptr, slowly, nullptr, nullptr)
                       == SQLITE_OK;
            },
            [told] {
                char begun = 0;
                try {
                    DBReadOneState([&] {
                        ++begun;
                        DBGetValue(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                                                  " SELECT count(slowly(i)) FROM n, (SELECT name FROM sqlite_master LIMIT 1)"),
                                   {told->rows});
                    });
                } catch (const AppError&) {
                    begun = 0;  // a run that failed
                }
                // A full pipe (its reader not asking for a while) drops the count rather than waiting.
                (void)::write(told->pipe[1], &begun, 1);
            }),
          m_told(told)
    {
    }

    std::shared_ptr<Told> m_told;
};

/// Another PC that reads plainly again and again, as a list window of the program reads a year of movements,
/// in a process of its own: on its connection with the program's busy time-out (3 s) and no window, so that
/// a read kept out past it is refused; each read one statement of about `readMs` (a row of the file's schema
/// read `readMs / 50` times, each in 50 ms asleep), 10 ms apart, the first `firstAfterMs` after the child
/// started. What became of each read is told to reads(). The calling process's connection must be closed
/// while it starts.
class SlowReaderProcess : public ProcessHoldingLocks {
public:
    SlowReaderProcess(const QString& databaseFile, int readMs, int firstAfterMs = 0)
        : SlowReaderProcess(std::make_shared<Told>(databaseFile, readMs, firstAfterMs))
    {
    }

    /// The reads made since the last call, in order: true for one that went through.
    std::vector<bool> reads()
    {
        std::vector<bool> made;
        char outcomes[256];
        for (ssize_t n; (n = ::read(m_told->pipe[0], outcomes, sizeof outcomes)) > 0;) {
            for (ssize_t i = 0; i < n; ++i)
                made.push_back(outcomes[i] == 'y');
        }
        return made;
    }

private:
    struct Told {
        Told(const QString& file, int readMs, int firstAfterMs) : file(file), rows(std::max(1, readMs / 50)), firstAfterMs(firstAfterMs)
        {
            if (::pipe2(pipe, O_NONBLOCK) != 0)
                pipe[0] = pipe[1] = -1;
        }
        ~Told()
        {
            for (const int fd : pipe)
                ::close(fd);
        }
        QString file;
        int rows;
        int firstAfterMs;
        int pipe[2];
    };

    explicit SlowReaderProcess(const std::shared_ptr<Told>& told)
        : ProcessHoldingLocks(
            [told] {
                SetDBBusyTimeout(3000);
                if (!DBConnect(told->file, QString(), false, false))
                    return false;
                const auto slowly = [](sqlite3_context* context, int, sqlite3_value** values) {
                    ::poll(nullptr, 0, 50);
                    sqlite3_result_value(context, values[0]);
                };
                ::poll(nullptr, 0, told->firstAfterMs);
                return sqlite3_create_function(DBNativeHandle(), "slowly", 1, SQLITE_UTF8, nullptr, slowly, nullptr, nullptr)
                       == SQLITE_OK;
            },
            [told] {
                char outcome = 'y';
                try {
                    SqliteSupport::Statement read(DBNativeHandle(),
                                                  QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                                                                 " SELECT count(slowly(i)) FROM n, (SELECT name FROM sqlite_master LIMIT 1)"),
                                                  {told->rows});
                    read.step();
                } catch (const AppError&) {
                    outcome = 'n';
                }
                (void)::write(told->pipe[1], &outcome, 1);
                ::poll(nullptr, 0, 10);
            }),
          m_told(told)
    {
    }

    std::shared_ptr<Told> m_told;
};

/// A save of another PC that waits, in a process of its own: a forked child that connects to the database
/// file and says that a save waits as a save does while it waits (LongReads), until it is ended; stop()
/// freezes it as a PC that hangs while its save waits. The calling process's connection must be closed
/// while it starts.
class WaitingSaverProcess : public ProcessHoldingLocks {
public:
    explicit WaitingSaverProcess(const QString& databaseFile)
        : ProcessHoldingLocks(
            [databaseFile] {
                if (!DBConnect(databaseFile, QString(), false, false))
                    return false;
                // Held until the child is ended.
                new LongReads::Hold(DBNativeHandle(), LongReads::Mark::SaveWaits);
                return true;
            },
            [] { ::pause(); })
    {
    }

    /// True once the child says that its save waits.
    bool waiting() const { return locked(); }
};

/// Another PC that reads plainly, again and again, in a process of its own, as a list window reads: each
/// read on its own connection, waiting for a lock in its way no longer than `busyTimeoutMs` (0: not at all,
/// so that another PC's save that keeps readers out refuses it at once), a hundredth of a second apart, and
/// what became of each is told to reads(). Unlike a connection of the calling process, its reads meet the
/// locks of the calling process as another PC's do. It may be started while the calling process's
/// connection is open (it opens its own after the fork).
class ReaderProcess : public ProcessHoldingLocks {
public:
    explicit ReaderProcess(const QString& databaseFile, int busyTimeoutMs = 0)
        : ReaderProcess(std::make_shared<Told>(QFile::encodeName(databaseFile), busyTimeoutMs))
    {
    }

    /// The reads made since the last call, in order: true for one that went through.
    std::vector<bool> reads()
    {
        std::vector<bool> made;
        char outcomes[256];
        for (ssize_t n; (n = ::read(m_told->pipe[0], outcomes, sizeof outcomes)) > 0;) {
            for (ssize_t i = 0; i < n; ++i)
                made.push_back(outcomes[i] == 'y');
        }
        return made;
    }

private:
    struct Told {
        Told(const QByteArray& file, int busyTimeoutMs) : file(file), busyTimeoutMs(busyTimeoutMs)
        {
            if (::pipe2(pipe, O_NONBLOCK) != 0)
                pipe[0] = pipe[1] = -1;
        }
        ~Told()
        {
            for (const int fd : pipe)
                ::close(fd);
        }
        QByteArray file;
        int busyTimeoutMs;
        int pipe[2];
        sqlite3* db = nullptr;
    };

    explicit ReaderProcess(const std::shared_ptr<Told>& told)
        : ProcessHoldingLocks(
            [told] {
                return sqlite3_open_v2(told->file.constData(), &told->db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
                       && sqlite3_busy_timeout(told->db, told->busyTimeoutMs) == SQLITE_OK;
            },
            [told] {
                const char outcome =
                    sqlite3_exec(told->db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK ? 'y' : 'n';
                // A full pipe (its reader not asking for a while) drops the outcome rather than waiting.
                (void)::write(told->pipe[1], &outcome, 1);
                ::poll(nullptr, 0, 10);
            }),
          m_told(told)
    {
    }

    std::shared_ptr<Told> m_told;
};
