#pragma once
#include <QString>

struct sqlite3;

/// The long reads of the database (a report's reads of one state, whose last run holds the read lock for
/// as long as the run takes), announced to the savers of the other PCs.
///
/// A commit asks for the file's pending lock before it waits for the readers to leave, and from then on
/// no reader can begin: a save that commits while another PC's report holds its read lock would keep
/// every other PC's plain reads waiting (past their busy time-out) for as long as that report reads, and a
/// save that commits between two reads of a report spoils the report's run. So a report announces its
/// reads, by a shared byte-range lock on the first byte of a small file beside the database
/// ("<file>-readers"), and a save that waits patiently (SaveWait) asks for the lock to commit only once no
/// other PC announces reads, for up to kYieldMs; while a save waits (for reads, or for another PC's save
/// before it) it says so, by a shared lock on the second byte, and a report about to begin lets such
/// savers commit first (for up to kLetSaversGoMs), so that reports one after the other do not keep a save
/// waiting: each save waits for one report's run at most. The byte-range locks travel over the network share like the engine's own,
/// and the system drops them when a process ends.
///
/// The file is only ever a regular file of the database's folder; where it cannot be made or is anything
/// else, nothing is announced and saves commit as they would without it.
namespace LongReads {

/// How long a save lets other PCs' reads go before it asks for the lock all the same (several reporting
/// PCs whose reads overlap would otherwise keep it waiting without end).
inline constexpr int kYieldMs = 30000;
/// How long a report about to begin lets the savers that wait for other PCs' reads commit first.
inline constexpr int kLetSaversGoMs = 1000;

/// Opens the file of databaseFile for db, released when db closes.
void attach(sqlite3* db, const QString& databaseFile);

struct ReadersFile;

/// What a mark of the file says.
enum class Mark {
    /// A report reads (the first byte).
    Reads = 0,
    /// A save waits for another PC (the second byte).
    SaveWaits = 1,
};

/// A mark of this process on db's file, held until destroyed.
class Hold {
public:
    Hold(sqlite3* db, Mark mark);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    ReadersFile* m_file = nullptr;
    Mark m_mark = Mark::Reads;
};

/// True while another process holds the mark on db's file.
bool ofAnother(sqlite3* db, Mark mark);

/// Before a report begins: waits (up to kLetSaversGoMs) while savers of other PCs wait.
void letWaitingSaversGo(sqlite3* db);

}  // namespace LongReads
