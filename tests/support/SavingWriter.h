#pragma once
#include <QElapsedTimer>
#include <algorithm>

#include "core/AppError.h"
#include "core/WaitNotice.h"
#include "db/DBTransaction.h"
#include "db/modMDB_Func.h"

/// A writer of several PCs saving into one database file, as the tests and the benchmarks of shared files
/// run it in processes of their own: each save is a transaction of two statements into the table
/// "saves (writer INTEGER, n INTEGER)", an insert of the writer's next row and an update of it. The tally
/// counts the saves made and refused and the longest wait of one.
struct WriterTally {
    int saved = 0;
    int refused = 0;
    int longestWaitMs = 0;

    /// Saves once through the program's connection as the writer, counting the outcome.
    void saveOnce(int writer)
    {
        QElapsedTimer attempt;
        attempt.start();
        try {
            DBTransaction transaction;
            DBExecute(QStringLiteral("INSERT INTO saves (writer, n) VALUES (?, ?)"), {writer, saved},
                      DBExecOption::Raise | DBExecOption::NoMessage);
            DBExecute(QStringLiteral("UPDATE saves SET n = n WHERE writer = ? AND n = ?"), {writer, saved},
                      DBExecOption::Raise | DBExecOption::NoMessage);
            transaction.commit();
            ++saved;
        } catch (const AppError&) {
            ++refused;
        }
        longestWaitMs = std::max(longestWaitMs, int(attempt.elapsed()));
    }
};

/// A clerk who leaves the window of a save that waits alone: installed as the wait notice, saves wait
/// patiently for other PCs, as the program's windows make them.
class PatientClerk final : public WaitNotice {
public:
    bool waiting(qint64) override { return true; }
    void over() override {}
};
