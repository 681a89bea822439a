#pragma once
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "db/LongReads.h"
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
/// read on its own connection without waiting for a lock (another PC's save that keeps readers out refuses it
/// at once), a hundredth of a second apart, and what became of each is told to reads(). Unlike a connection
/// of the calling process, its reads meet the locks of the calling process as another PC's do. It may be
/// started while the calling process's connection is open (it opens its own after the fork).
class ReaderProcess : public ProcessHoldingLocks {
public:
    explicit ReaderProcess(const QString& databaseFile) : ReaderProcess(std::make_shared<Told>(QFile::encodeName(databaseFile)))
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
        explicit Told(const QByteArray& file) : file(file)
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
        int pipe[2];
        sqlite3* db = nullptr;
    };

    explicit ReaderProcess(const std::shared_ptr<Told>& told)
        : ProcessHoldingLocks(
            [told] { return sqlite3_open_v2(told->file.constData(), &told->db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK; },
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
