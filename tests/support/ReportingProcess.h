#pragma once
#include <QString>

#include <signal.h>
#include <sys/wait.h>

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
