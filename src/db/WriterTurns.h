#pragma once
#include <QString>
#include <functional>
#include <random>

#include "db/MarkRuns.h"

struct sqlite3;

/// Turns at the write lock for the PCs that share one database file.
///
/// The engine has no queue for its write lock: a writer that commits and saves again takes the lock back
/// at once, while the others only find it free by polling. On a busy day one PC could then spend every
/// save failing after the busy time-out while the others save hundreds. Writers therefore announce
/// that they wait, each by a shared byte-range lock on one byte, chosen at random, of the first
/// kWaitingMarks bytes of a small file beside the database ("<file>-writers", which every PC can open
/// for reading); a writer about to take the write lock first lets the announced waiters of other PCs
/// go. The byte-range locks travel over the network share like the engine's own, and the system drops
/// them when a process ends.
///
/// A waiter that never takes its turn (a PC frozen while it waited, or cut off from the share that keeps
/// its lock, or one whose wait goes on moving its mark while it never gets the lock) holds no one back
/// for long. A waiting writer moves its mark to another byte of its run (kMarksOfAWaiter bytes, chosen at
/// random for each wait) every tenth of a second, so that other PCs know the waiter by its run; a mark
/// that stands on one byte for half a second (or the busy time-out, when shorter) is passed over from
/// then on (by the other processes too, which find it noted as standing: MarkRuns), and so is a waiter that was let go and left
/// the write lock lying free time and again over a moment while its mark moved (its writer polls the lock every few milliseconds,
/// and takes it when free), or over a fifth of a second while its mark stood (its PC frozen, or too busy to run it that long),
/// for as long as it stands, wherever in its run its mark moves. A mark counts as standing once it has stood that long,
/// however seldom this process looks, and never once it moved (MarkRuns). Such a waiter thus costs each other writer one
/// moment, not one at every save. Letting others go takes
/// at most half of a save's busy time-out, so that the rest is left for the write lock.
///
/// Only the program's own read-write connection takes part (DBConnect attaches it). The file is only
/// ever a regular file of the database's folder: a link, a pipe or anything else of that name is left
/// alone, and the writer then waits on the busy time-out alone, as it does where the file cannot be
/// made; the user is told once, and why, in the user's words.
namespace WriterTurns {

/// The bytes of the turns file whose locks mark waiting writers.
inline constexpr int kWaitingMarks = 4096;
/// The bytes of the run in which one wait's mark moves.
inline constexpr int kMarksOfAWaiter = 16;

/// Opens the turns file of databaseFile for db; released when db closes. When the file cannot serve,
/// db saves without turns and a warning says so, once per file in a run.
void attach(sqlite3* db, const QString& databaseFile);

/// The wait for the write lock of db, around the statement that takes it: the constructor lets the
/// waiting writers of other PCs go first (at most half of timeoutMs), then announces this one as
/// waiting until the destructor. The statement then waits for the lock only what is left of timeoutMs
/// (db's busy time-out, given back by the destructor), so that a save waits timeoutMs in all.
class WaitForWriteLock {
public:
    /// `meanwhile`, when given, is called at the pauses of the wait for the lock, as the mark is kept fresh.
    WaitForWriteLock(sqlite3* db, int timeoutMs, std::function<void()> meanwhile = {});
    ~WaitForWriteLock();
    WaitForWriteLock(const WaitForWriteLock&) = delete;
    WaitForWriteLock& operator=(const WaitForWriteLock&) = delete;

private:
    /// Called at the pauses of the wait: moves the mark to another byte when it has stood a while.
    void moveStaleMark();

    std::function<void()> m_meanwhile;
    MarkRuns::OwnMark m_mark;  // the lock that announces this writer
    long long m_markedAt = 0;  // since when it stands on its byte (steady clock ticks)
    std::minstd_rand* m_random = nullptr;
    sqlite3* m_marking = nullptr;  // whose waits keep the mark fresh
    sqlite3* m_db = nullptr;       // whose busy time-out was shortened
    int m_timeoutMs = 0;
};

}  // namespace WriterTurns
