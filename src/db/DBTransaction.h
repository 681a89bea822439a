#pragma once
#include <QString>

#include "core/AppError.h"
#include "db/SaveWait.h"

struct sqlite3;

/// A write transaction on the open connection, for saves whose statements belong together (a row and
/// its log row, a voucher and its items, a delete with its guards, a code drawn and the row that uses
/// it): either all of them are written or none.
///
/// The constructor starts it with BEGIN IMMEDIATE, taking the write lock at once so that another PC
/// cannot write between this transaction's reads and writes; inside another DBTransaction of the program
/// it opens a savepoint instead. It never becomes part of a transaction that no DBTransaction opened: the
/// read transactions of a report's last run (ReadSnapshot) are let go first, so that what is committed is
/// in the file at once, and any other (a read left open, one whose end the engine refused) is rolled back,
/// with the connection closed and opened again where the engine refuses. A save is told as made only once
/// its COMMIT went through: one whose COMMIT, RELEASE or ROLLBACK the engine refuses throws, saying in the
/// user's words that nothing was saved, and its transaction never stays open for a later save to join. The destructor rolls back
/// unless commit() ran. Windows still run each statement through DBExecute and check its result before they commit.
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
    /// lock (a save that waits patiently shows its window, and the user may stop it: SaveWait). Throws
    /// AppError when the engine refuses or the user stopped waiting (the transaction is then rolled back);
    /// calling it twice throws as well.
    void commit();
    /// Undoes the statements now; the destructor does nothing more. No failure escapes: a transaction whose
    /// end the engine refuses is ended by closing the connection and opening it again, so that no later save
    /// is written into it.
    void rollback();
    /// True until commit() or rollback().
    bool isActive() const { return m_active; }

    /// Registers `mend`, run at the start of a save (inside its transaction, before its statements) when
    /// the file's schema changed since the last save of the process looked: another program dropped a table
    /// that the triggers of the save's tables write (a database browser), or this program changed it. A mend
    /// makes what its part of the program lacks; it must not throw. Registered once, before the first save.
    static void addSchemaMend(void (*mend)());

private:
    /// Undoes the statements; false when the engine refused to end the transaction (the connection was then
    /// closed and opened again, or the transaction around a savepoint rolled back).
    bool undo();
    /// Ends a transaction on db that no save opened, with the connection when the engine refuses; the
    /// connection to save on. Throws AppError when it does not open again.
    static sqlite3* endTransactionOfNoSave(sqlite3* db);
    /// What the clerk is told of a save whose commit failed: that nothing was saved.
    static AppError notSaved(const AppError& error, bool ended);

    QString m_savepoint;  // empty for the outermost transaction
    void closeScope();

    /// When the save began: its waits are counted from there (from the clerk's save, when it is one of
    /// several transactions of one: SaveWait::saveStart).
    SaveWait::Clock::time_point m_since = SaveWait::saveStart();
    sqlite3* m_db = nullptr;
    bool m_scopeOpen = false;  // the connection refuses statements while this is open and autocommit is back
    bool m_active = false;
};
