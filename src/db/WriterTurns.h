#pragma once
#include <QString>

struct sqlite3;

/// Turns at the write lock for the PCs that share one database file.
///
/// The engine has no queue for its write lock: a writer that commits and saves again takes the lock back
/// at once, while the others only find it free by polling. On a busy day one PC could then spend every
/// save failing after the busy time-out while the others save hundreds. Writers therefore announce
/// that they wait, by a shared byte-range lock on a small file beside the database ("<file>-writers",
/// which every PC can open for reading); a writer about to take the write lock first lets announced
/// waiters of other PCs go, for at most the busy time-out. The byte-range locks travel over the
/// network share like the engine's own, and the system drops them when a process ends.
///
/// Only the program's own read-write connection takes part (DBConnect attaches it). Without the file
/// (a folder nobody may create it in) every writer simply waits on the busy time-out.
namespace WriterTurns {

/// Opens the turns file of databaseFile for db; released when db closes.
void attach(sqlite3* db, const QString& databaseFile);

/// The wait for the write lock of db, around the statement that takes it: the constructor lets the
/// waiting writers of other PCs go first (at most timeoutMs), then announces this one as waiting until
/// the destructor. The statement then waits for the lock only what is left of timeoutMs (db's busy
/// time-out, given back by the destructor), so that a save waits timeoutMs in all.
class WaitForWriteLock {
public:
    WaitForWriteLock(sqlite3* db, int timeoutMs);
    ~WaitForWriteLock();
    WaitForWriteLock(const WaitForWriteLock&) = delete;
    WaitForWriteLock& operator=(const WaitForWriteLock&) = delete;

private:
    int m_fd = -1;
    sqlite3* m_db = nullptr;  // whose busy time-out was shortened
    int m_timeoutMs = 0;
};

}  // namespace WriterTurns
