#pragma once
#include <QString>
#include <optional>
#include <vector>

#include "core/WaitNotice.h"
#include "db/LongReads.h"
#include "db/SaveWait.h"

struct sqlite3;

/// A write transaction on the open connection, for saves whose statements belong together (a row and
/// its log row, a voucher and its items, a delete with its guards, a code drawn and the row that uses
/// it): either all of them are written or none.
///
/// The constructor starts it with BEGIN IMMEDIATE, taking the write lock at once so that another PC
/// cannot write between this transaction's reads and writes; inside a transaction already running it
/// opens a savepoint instead. The read transactions of a report's last run (ReadSnapshot) are no such
/// transaction: they are let go first, so that what is committed is in the file at once. The destructor rolls back unless
/// commit() ran. Windows still run each statement through DBExecute and check its result before they commit.
///
/// After an I/O error or a full disk the engine may roll the whole transaction back by itself. From
/// then on every statement on the connection is refused (AppError, DBError::kFail) until this object
/// is destroyed (also after commit() or rollback()), and commit() throws, so that a loop that goes on
/// after a failed statement writes nothing outside the transaction.
///
///     DBTransaction transaction;                       // throws AppError when it cannot start
///     if (DBExecute(insertMove, moveValues) <= 0) return false;  // rolled back on return
///     if (DBExecute(insertLog, logValues) <= 0) return false;
///     transaction.commit();                            // throws AppError when it fails
class DBTransaction {
public:
    /// Starts the transaction. Throws AppError without a connection (DBError::kNoConnection), when
    /// another PC holds the write lock past the busy time-out (DBError::kLocked) or the user stopped
    /// waiting for it (DBError::kCancelled; the waits of a save: db/SaveWait.h), when a newer build of
    /// the program marked the file (DBError::kNewerBuild: db/SharingMark.h), or on a read-only
    /// connection.
    DBTransaction();
    /// Whether the start of an outermost transaction runs the schema's mends (addSchemaMend): the start's
    /// upgrade, which brings the whole schema up to date step by step, runs none.
    enum class SchemaMends { Run, Skip };
    explicit DBTransaction(SchemaMends mends);
    /// Rolls back unless committed.
    ~DBTransaction();
    DBTransaction(const DBTransaction&) = delete;
    DBTransaction& operator=(const DBTransaction&) = delete;

    /// Makes the statements permanent, waiting for other PCs' readers as the start waits for the write
    /// lock. A save that waits patiently lets the working reports of other PCs read first until it has
    /// waited SaveWait::yieldMs() since its start (the start of the clerk's save it is part of), all its
    /// waits together (for other PCs' saves before it as well), and commits then, keeping new readers out
    /// while the reports it waits for end their reads; should one of them stand still meanwhile (its PC
    /// frozen, or slow in the middle of a read), it lets the other PCs read again, and while they read on it
    /// lets the others in again after each second of keeping them out. A read of another PC that
    /// does not work on (its PC frozen or slow, a plain read, a report of an earlier build) it waits for
    /// without the lock that keeps the other PCs' reads out, as long as the user lets it. Throws AppError
    /// when the engine refuses or the user stopped waiting (the transaction is then rolled back); calling it
    /// twice throws as well.
    void commit();
    /// Undoes the statements now; the destructor does nothing more. No failure escapes.
    void rollback();
    /// True until commit() or rollback().
    bool isActive() const { return m_active; }

    /// Registers `mend`, run at the start of a save (inside its transaction, before its statements) when
    /// the file's schema changed since the last save of the process looked: another program dropped a table
    /// that the triggers of the save's tables write (a database browser), or this program changed it. A mend
    /// makes what its part of the program lacks; it must not throw. Registered once, before the first save.
    static void addSchemaMend(void (*mend)());

private:
    QString m_savepoint;  // empty for the outermost transaction
    /// While a save that waits patiently is open, other PCs' reports let it commit before they begin.
    std::optional<LongReads::Hold> m_saving;
    /// While it is open, the reads of a report of this process no longer hold other PCs' saves up.
    std::optional<LongReads::OwnSave> m_ownSave;
    void closeScope();

    /// Whether a patient commit may try now; when not, what it waits for is set in `attempt`.
    bool readyToCommit(sqlite3* db, SaveWait::Try& attempt);
    /// Whether a commit should wait before it asks for the lock that keeps readers out, and for what.
    static std::optional<WaitCause::Other> reasonToWait(sqlite3* db, const LongReads::OthersReports& reports, qint64 waitedMs);

    /// When the save began: its waits are counted from there (from the clerk's save, when it is one of
    /// several transactions of one: SaveWait::saveStart).
    SaveWait::Clock::time_point m_since = SaveWait::saveStart();
    /// The runs of the marks of the reports that the commit chose to wait for with the lock that keeps new
    /// readers out (each of them worked then): while the engine holds that lock, one of them that stands
    /// makes the commit let go of it.
    std::vector<long long> m_readersWaitedFor;
    /// Since when the commit keeps new readers out for those reports in this stretch, and until when it
    /// lets them in again before its next try.
    std::optional<SaveWait::Clock::time_point> m_keptOutSince;
    SaveWait::Clock::time_point m_letInUntil{};
    sqlite3* m_db = nullptr;
    bool m_scopeOpen = false;  // the connection refuses statements while this is open and autocommit is back
    bool m_active = false;
};
