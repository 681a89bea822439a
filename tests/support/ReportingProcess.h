#pragma once
#include <QFile>
#include <QString>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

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

/// Another PC that reads plainly when asked, in a process of its own, as a list window reads: each read()
/// has it read once on its own connection without waiting for a lock (another PC's save that keeps readers
/// out refuses it at once) and tells whether the read went through. Unlike a connection of the calling
/// process, its reads meet the locks of the calling process as another PC's do. It may be started while the
/// calling process's connection is open (it opens its own after the fork).
class ReaderProcess : public ProcessHoldingLocks {
public:
    explicit ReaderProcess(const QString& databaseFile) : ReaderProcess(std::make_shared<Pipes>(QFile::encodeName(databaseFile))) {}

    /// Has it read once; true when the read went through.
    bool read()
    {
        char asked = 'r';
        char answer = 0;
        return ::write(m_pipes->ask[1], &asked, 1) == 1 && ::read(m_pipes->answer[0], &answer, 1) == 1 && answer == 'y';
    }

private:
    struct Pipes {
        explicit Pipes(const QByteArray& file) : file(file)
        {
            if (::pipe(ask) != 0 || ::pipe(answer) != 0)
                ask[0] = ask[1] = answer[0] = answer[1] = -1;
        }
        ~Pipes()
        {
            for (const int fd : {ask[0], ask[1], answer[0], answer[1]})
                ::close(fd);
        }
        QByteArray file;
        int ask[2];
        int answer[2];
        sqlite3* db = nullptr;
    };

    explicit ReaderProcess(const std::shared_ptr<Pipes>& pipes)
        : ProcessHoldingLocks(
            [pipes] { return sqlite3_open_v2(pipes->file.constData(), &pipes->db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK; },
            [pipes] {
                char asked = 0;
                if (::read(pipes->ask[0], &asked, 1) != 1)
                    ::_exit(0);
                const char answer =
                    sqlite3_exec(pipes->db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK ? 'y' : 'n';
                if (::write(pipes->answer[1], &answer, 1) != 1)
                    ::_exit(2);
            }),
          m_pipes(pipes)
    {
    }

    std::shared_ptr<Pipes> m_pipes;
};
