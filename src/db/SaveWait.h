#pragma once
#include <QtGlobal>
#include <functional>

struct sqlite3;

/// How a save on the program's connection waits for the locks of the database file that other PCs
/// hold: the write lock that another PC's save holds, before it begins, and the readers of other PCs
/// (a report's last run, a backup's copy), before it commits.
///
/// Without a WaitNotice installed (core/WaitNotice.h) a save waits up to the busy time-out in all and is
/// refused then (DBError::kLocked), as a statement is. With one (the program's window) it waits
/// patiently, outside the engine's busy handler: each try waits in the engine a short while, and between
/// the tries the notice is told how long the save has waited (it shows the wait after a second) and may
/// stop it (DBError::kCancelled). A commit that fails as locked leaves its transaction as it was, so the
/// next try commits the same statements.
namespace SaveWait {

/// One try of a save's wait.
struct Try {
    /// How long the try may wait in the engine (milliseconds).
    int ms = 0;
    /// Whether the save waits patiently (a notice is installed), and how long it has waited so far.
    bool patient = false;
    qint64 waitedMs = 0;
};

/// Runs `attempt`, one try of a statement on db that takes a lock, until it goes through: a try answers
/// true when it did, false when it did not try this time, and throws AppError with DBError::kLocked when
/// the lock was not had in its time. While a patient save waits, the reports of other PCs let it save
/// before they begin (LongReads). Throws AppError: DBError::kCancelled when the user stopped waiting,
/// DBError::kLocked when the time ran out, whatever else a try throws at once. Only on the program's
/// thread.
void untilDone(sqlite3* db, const std::function<bool(const Try&)>& attempt);

/// Throws AppError (DBError::kLocked) while a save waits and the notice lets the event loop run: no
/// other statement may start on the program's connection then (its save waits below on the call stack).
void refuseWhileWaiting();

/// db's busy time-out set to `milliseconds` for one try, and the program's busy time-out set back after.
class BusyFor {
public:
    BusyFor(sqlite3* db, int milliseconds);
    ~BusyFor();
    BusyFor(const BusyFor&) = delete;
    BusyFor& operator=(const BusyFor&) = delete;

private:
    sqlite3* m_db;
};

}  // namespace SaveWait
