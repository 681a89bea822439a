#pragma once
#include <QtGlobal>
#include <chrono>
#include <functional>

#include "core/WaitNotice.h"

struct sqlite3;

/// How a save or a read on the program's connection waits for the locks of the database file that other PCs
/// hold: a save for the write lock that another PC's save holds, before it begins, and for the readers of other
/// PCs (a read under way, a backup's copy, a report of an earlier build), before it commits; a read for another
/// PC's save that holds the file while it commits.
///
/// Without a WaitNotice installed (core/WaitNotice.h) a save or a read waits up to the busy time-out in all and
/// is refused then (DBError::kLocked), as a statement is. With one (the program's window) it waits patiently,
/// outside the engine's busy handler: each try waits in the engine a short while, and between the tries the
/// notice is told what the wait is for and how long it has lasted since the save or the read began (it shows
/// the wait after a second) and may stop it (DBError::kCancelled). A commit that fails as locked leaves its
/// transaction as it was, so the next try commits the same statements.
namespace SaveWait {

using Clock = std::chrono::steady_clock;

/// One try of a wait.
struct Try {
    /// How long the try may wait in the engine (milliseconds).
    int ms = 0;
    /// Whether the wait is patient (a notice is installed), and how long it has lasted so far.
    bool patient = false;
    qint64 waitedMs = 0;
    /// What the try found in its way when it did not go through: the attempt says so, for the notice.
    WaitCause::Other other = WaitCause::Other::Save;
};

/// Who waits, and since when: a save's waits (for the write lock, for other PCs' readers) are counted from
/// the save's start, all of them together.
struct Waiter {
    WaitCause::Waiter what = WaitCause::Waiter::Save;
    Clock::time_point since = Clock::now();
};

/// Runs `attempt`, one try of a statement that takes a lock, until it goes through: a try answers
/// true when it did, false when it did not try this time (after a pause of its own), and throws AppError with
/// DBError::kLocked when the lock was not had in its time. Throws AppError: DBError::kCancelled when the user
/// stopped waiting, DBError::kLocked when the time ran out, whatever else a try throws at once. Only on the
/// program's thread.
void untilDone(const Waiter& waiter, const std::function<bool(Try&)>& attempt);

/// Lets the reads on db (the program's connection) wait patiently, as a save does, for another PC's save
/// that keeps them out of the file: each read that begins outside a transaction (SqliteSupport::Statement).
void attach(sqlite3* db);

/// Waits until a read on db could begin (no other PC's save keeps the file), patiently when a notice is
/// installed: for a read that failed as locked on another connection (a thread of a report), which began
/// `since`. Throws AppError as untilDone.
void untilReadable(sqlite3* db, Clock::time_point since);

/// Which opening of the program's connection waits: the program's start, or an opening anew after the engine
/// kept a transaction open (DBConnectionState::reopen).
enum class Opening { Start, Again };

/// Waits, while the program's connection db opens, until a read on it could begin (no other PC's save keeps
/// the file), patiently as a read does where a notice is installed: the notice is told of a read that waits
/// for another PC's save, from `since` on, and may stop it. Each try reads the file's schema, with db's busy
/// time-out set to the try's time and to `busyMs` after it. Without a notice it does nothing: the opening's
/// reads then wait in the engine. Throws AppError: DBError::kCancelled, saying that the start (or the opening
/// anew) was stopped, naming the file, and what to do, when the user stopped waiting; whatever the schema's read throws
/// otherwise (a wrong key, a file that is no database).
void untilOpened(sqlite3* db, Clock::time_point since, int busyMs, Opening opening);

/// True while a wait lets the event loop run (the notice's window shows): the caller's save or read waits
/// below on the call stack.
bool waiting();

/// Throws AppError (DBError::kLocked) while a save or a read waits and the notice lets the event loop run:
/// no other statement may start on the program's connection then (it waits below on the call stack).
void refuseWhileWaiting();

/// A clerk's save is one wait, however many write transactions it is made of (a voucher and its items, a
/// batch, a save that asks a question and writes again): its waits for other PCs are counted once, from
/// the clerk's action (the key or the click that saves), and its window tells how long the clerk has waited
/// since. A save begins at saveStart(): the start of the
/// clerk's action or save under way at the event loop's level on the program's thread, or now where none
/// is. A window that a save opens runs an event loop of its own, a level deeper: what the clerk does there
/// is a save of its own, counted from its own action.
///
/// A save that code makes of several transactions, as one (the program's thread only):
///
///     SaveWait::ClerksSave save;                    // its waits count from here, all together
///     BillRepo::writeHeader(...); SaveMovement(...);
///
/// Inside another clerk's save or action of the same level it adds nothing.
class ClerksSave {
public:
    ClerksSave();
    ~ClerksSave();
    ClerksSave(const ClerksSave&) = delete;
    ClerksSave& operator=(const ClerksSave&) = delete;

private:
    int m_level = -1;
};

/// For the window framework: the clerk acts now (a key pressed, a click) at the event loop's level, and
/// what the action saves until that loop goes on to its next events (loopGoesOn) is one save. An action
/// while a save or a read waits for another PC (its window lets the event loop run) is part of that wait,
/// and begins nothing.
void clerkActs();
/// For the window framework: the event loop at its level goes on to its next events; the action of that
/// level, and of the deeper ones, is over. While a save or a read waits for another PC (its window lets the
/// loop run below the action that saves) the action goes on.
void loopGoesOn();
/// When a save that begins now began: see ClerksSave.
Clock::time_point saveStart();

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
