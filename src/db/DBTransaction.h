#pragma once
#include <QString>
#include <optional>
#include <vector>

#include "core/AppError.h"
#include "core/WaitNotice.h"
#include "db/LongReads.h"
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
    /// lock. A save that waits patiently lets the other PCs read first (their working reports and their
    /// plain reads) during its turn, until it has waited SaveWait::turnEndMs() since its start (the start of
    /// the clerk's save it is part of), all its waits together (for other PCs' saves before it as well), so
    /// that it commits within the time its window shows (SaveWait::yieldMs()); it keeps no reader out
    /// meanwhile. Its turn is over sooner when it waited together with a save whose turn is over (another PC's
    /// save said so while this one waited for the write lock, and none did when it began), or when it holds
    /// the write lock while such a save waits: the reports' turn is one for all the saves that wait together.
    /// Once its turn is over it says so (LongReads::Request::Hurry), and as it commits asks the reports of
    /// other PCs to give way (LongReads::Request::GiveWay), and keeps new readers out while the reads under way
    /// end (reports of this build give way at once, plain reads end), for what is left of its time at first (a
    /// second at least) and a second at a time after; should a read it waits for stand still meanwhile (its
    /// PC frozen, or slow in the middle of a read), it lets the other PCs read again at once. A read of
    /// another PC that may not end (one whose mark stands or is new, a report of an earlier build, a read of
    /// which no mark tells) it waits for without the lock that keeps the other PCs' reads out, as long as the
    /// user lets it. Throws AppError when the engine refuses or the user stopped waiting (the transaction is
    /// then rolled back); calling it twice throws as well.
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
    /// While a save that waits patiently is open, other PCs' reports let it commit before they begin.
    std::optional<LongReads::Hold> m_saving;
    /// While it is open, the reads of a report of this process no longer hold other PCs' saves up.
    std::optional<LongReads::OwnSave> m_ownSave;
    void closeScope();

    /// While its turn is over (endTurn), this save has the other PCs' saves hurry, and once it commits asks
    /// their reports to give way.
    std::optional<LongReads::Ask> m_hurrying;
    std::optional<LongReads::Ask> m_askingGiveWay;
    /// Whether the turn of the reports is over for this save, and whether a save of another PC asked reports
    /// to give way when it began (it did not wait together with that one).
    bool m_turnOver = false;
    bool m_askedWhenBegun = false;
    /// The turn of the reports is over for this save (and for the clerk's save it is part of).
    void endTurn(sqlite3* db);
    /// Ends the turn where it is over: the time is up, or another PC's save whose turn is over asks reports
    /// to give way and `together` (this save waited together with it, or holds the write lock it waits
    /// for). OthersFirst: another PC's save whose turn is over asks, and this one's goes on.
    enum class Turn { GoesOn, Over, OthersFirst };
    Turn turnEnds(sqlite3* db, qint64 waitedMs, bool together);

    /// Whether a patient commit may try now; when not, what it waits for is set in `attempt`.
    bool readyToCommit(sqlite3* db, SaveWait::Try& attempt);
    /// Whether a commit should wait before it asks for the lock that keeps readers out, and for what.
    static std::optional<WaitCause::Other> reasonToWait(const LongReads::OthersReports& reports,
                                                        const LongReads::OthersReports& reads, ByteLocks::Others another,
                                                        bool turnOver);

    /// When the save began: its waits are counted from there (from the clerk's save, when it is one of
    /// several transactions of one: SaveWait::saveStart).
    SaveWait::Clock::time_point m_since = SaveWait::saveStart();
    /// The runs of the marks of the reports and of the reads that the commit chose to wait for with the lock
    /// that keeps new readers out (each of them went on then): while the engine holds that lock, one of them
    /// that stands makes the commit let go of it.
    std::vector<long long> m_reportsWaitedFor;
    std::vector<long long> m_readsWaitedFor;
    /// Whether the commit's next try only asks the engine (it keeps no reader out when refused).
    bool m_probing = false;
    /// Since when the commit keeps new readers out for those reports in this stretch, and until when it
    /// lets them in again before its next try.
    std::optional<SaveWait::Clock::time_point> m_keptOutSince;
    /// The stretches for which the commit kept new readers out once its turn was over.
    int m_stretchesKeptOut = 0;
    SaveWait::Clock::time_point m_letInUntil{};
    sqlite3* m_db = nullptr;
    bool m_scopeOpen = false;  // the connection refuses statements while this is open and autocommit is back
    bool m_active = false;
};
