#pragma once
#include <sqlite3.h>

/// What stands under the names of the files the engine opens through the layer (EngineFiles), and what the
/// system's layer opened there: a database file or a rollback journal that is no regular file is refused,
/// by its name where it is looked at first (which serves the early message: the layer looks at a journal's,
/// a connection's opening at its database file's), and by what the open found (which no swap under the
/// name in between escapes). A refusal is noted as the thread's last, for the user's message
/// (EngineFiles::journalInTheWay, databaseInTheWay), until the next look or open is judged on the thread.
namespace EngineFileNames {

/// The files whose opens are judged.
enum class Kind {
    /// A connection's main database file: a link to a regular file serves (the engine opens the file by
    /// its full name, links resolved).
    Database,
    /// A rollback journal: only a regular file under its very name serves (the engine never makes a link).
    Journal,
    /// A write-ahead log (the database file's name and "-wal"), which the engine opens for a file whose header
    /// says WAL mode: only a new file, which the open makes, serves; whatever stands there already is refused.
    Log,
};

/// Replaces the system's layer's open (the system call that "unix" and its kin share), once: the opens of
/// a name that the layer judges (Judging) never wait, whatever stands there, and keep only a regular file;
/// every other open goes on as before. Where the system's layer replaces no system calls, nothing changes.
void judgeOpens(sqlite3_vfs* lower);

/// While it lives, the opens of `name` that the system's layer makes on this thread (within the layer's
/// xOpen of a database file or a rollback journal) are judged by what they opened: opened without waiting
/// (a pipe's opening would wait for a writer for ever), a journal's without following a link, a descriptor
/// of no regular file is closed and the open fails (errno EISDIR for a folder, ENXIO otherwise), and so do
/// the opens of the name that the system's layer tries after (its read-only second try would meet the next
/// swap).
class Judging {
public:
    Judging(const char* name, Kind kind);
    ~Judging();
    Judging(const Judging&) = delete;
    Judging& operator=(const Judging&) = delete;

    const char* name() const { return m_name; }
    Kind kind() const { return m_kind; }
    /// The errno of the refusal, 0 while none.
    int refusedWith() const { return m_refusedWith; }
    /// Refuses what the open found (its st_mode), noted as the thread's last refusal.
    void refuse(unsigned mode, int error);

private:
    const char* m_name;
    Kind m_kind;
    int m_refusedWith = 0;
    Judging* m_outer;
};

/// While it lives, the opens of a folder that the system's layer makes on this thread (within the layer's
/// sync of a file or delete of a name, where the system's layer opens the file's folder to sync its names
/// there) never wait and keep only a folder: another program may have put a pipe or a device under the
/// folder's name (moving the folder away), whose opening would wait for ever while the engine holds the
/// database file's write lock. The open fails at once (ENOTDIR); the system's layer then syncs no folder,
/// as where a folder cannot be opened at all.
class FolderOpens {
public:
    FolderOpens();
    ~FolderOpens();
    FolderOpens(const FolderOpens&) = delete;
    FolderOpens& operator=(const FolderOpens&) = delete;

private:
    FolderOpens* m_outer;
};

/// Whether `name` is a rollback journal's (a database file's name and "-journal").
bool isJournalName(const char* name);
/// Whether `name` is a write-ahead log's (a database file's name and "-wal").
bool isLogName(const char* name);

/// Why the layer refused the engine a write-ahead log.
enum class LogRefusal {
    None,
    /// Something stands under the log's name: the engine would read the file through it.
    Beside,
    /// The engine asked for a new log (the file's header says WAL mode) where the process may not make one.
    WalMode,
};
/// Notes the layer's refusal of write-ahead log `name` as the thread's last (None: forgets the last). The
/// engine looks for a file's log at the start of every read of it, so a read that went through leaves none.
void noteLogRefused(const char* name, LogRefusal why);

/// The layer's look at what stands under a journal's name `name`, before the engine opens it or asks
/// whether it is there: 0 where nothing or a regular file stands, else its st_mode (a link as itself),
/// noted as the thread's last refusal. The thread's last refusal is forgotten first either way.
unsigned journalNameRefused(const char* name);

}  // namespace EngineFileNames
