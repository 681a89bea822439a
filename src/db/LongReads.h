#pragma once
#include <QString>

struct sqlite3;

/// The long reads of the database (a report's last run, which holds the read lock for as long as the run
/// takes), announced to the savers of the other PCs.
///
/// A commit asks for the file's pending lock before it waits for the readers to leave, and from then on
/// no reader can begin: a save that commits while another PC's report holds its read lock would keep
/// every other PC's plain reads waiting (past their busy time-out) for as long as that report reads. So a
/// long read announces itself, by a shared byte-range lock on the first byte of a small file beside the
/// database ("<file>-readers"), and a save that waits patiently (SaveWait) asks for the lock to commit
/// only once no other PC announces one, for up to kYieldMs. The byte-range locks travel over the network
/// share like the engine's own, and the system drops them when a process ends.
///
/// The file is only ever a regular file of the database's folder; where it cannot be made or is anything
/// else, reads are not announced and saves commit as they would without it.
namespace LongReads {

/// How long a save lets other PCs' long reads go before it asks for the lock all the same (several
/// reporting PCs whose long reads overlap would otherwise keep it waiting without end).
inline constexpr int kYieldMs = 30000;

/// Opens the file of databaseFile for db, released when db closes.
void attach(sqlite3* db, const QString& databaseFile);

struct ReadersFile;

/// A long read of db announced until destroyed.
class Announce {
public:
    explicit Announce(sqlite3* db);
    ~Announce();
    Announce(const Announce&) = delete;
    Announce& operator=(const Announce&) = delete;

private:
    ReadersFile* m_file = nullptr;
    int m_fd = -1;
};

/// True while another process announces a long read of db's file.
bool ofAnother(sqlite3* db);

}  // namespace LongReads
