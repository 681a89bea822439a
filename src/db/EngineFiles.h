#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>

struct sqlite3;

/// The database engine's file layer in this program: the engine reads, writes and locks its files through
/// it, and it passes everything on to the system's own layer, so that the db layer can see what the
/// engine does with a database file, from every connection of the process (the program's, the read
/// connections of a report's threads), and step in where the system's layer alone falls short.
///
/// It is the engine's default from the start of the process on (before main), so that every connection
/// opened afterwards goes through it; a layer a test installs over it passes on to it in turn.
///
/// Where it steps in:
///  - The engine's read lock on a database file (the shared lock on the 510 bytes from 1 GiB + 2 that every
///    connection holds while it reads, and a save from its start to its end) is told, for all the
///    connections of the process together, to whoever watches the file (ReadLockWatch): before the first of
///    them takes it, and after the last of them let go of it.
///  - A commit that finds other connections reading holds the file's pending lock (a write lock on the byte
///    at 1 GiB) while it waits for them, which lets no new reader in. The layer can let go of that lock while
///    the commit waits (letReadersIn) and takes it again itself at the engine's next try to commit; the
///    transaction's write lock (the byte past the pending one) stays held all along, so that no other
///    connection can write meanwhile. The layer lets go of the pending lock and takes it again through the
///    descriptor that the system's layer took it through (on a share without POSIX semantics a lock belongs
///    to the descriptor that set it), or, where that cannot be known, through a descriptor of its own: on a
///    local disk and over a POSIX share a lock belongs to the process. That one is opened the first time it
///    lets readers in and never closed (closing any descriptor of the file would let go of every lock the
///    process holds on it).
///  - A rollback journal's name (the database file's name and "-journal") where something other than a
///    regular file stands (a pipe, whose opening would wait for a writer for ever; a folder; a link; a
///    device) is refused at once: the engine's look for an unfinished journal, which every read begins with,
///    fails, and so does the opening of the journal for a save. What is put under the name after the layer
///    looked is refused by the open itself, which never waits and never follows a link, and keeps only a
///    regular file (the layer replaces the system's layer's open for that). journalInTheWay says what stands
///    there, in the user's words.
///  - The open of a database file is judged so too (a link to a regular file serves): a pipe, a folder or
///    a device under its name, or a link to one, is refused at once and never waited on. databaseInTheWay
///    says what stands there, in the user's words; a connection's opening asks it first.
///  - A save's rollback journal is ended through a descriptor of the layer's own of the file the program
///    wrote (EngineJournals), whatever name it has by then: another program that moved it away meanwhile and
///    puts it back never has the save undone, and what it put under the journal's name is left alone.
///  - The system's layer's open of a folder (to sync a new journal's name there) never waits: a pipe or a
///    device under the folder's name is refused at once, and no folder is synced then (EngineFileNames).
namespace EngineFiles {

/// Makes the layer the engine's default, once; later calls do nothing. The process does so before main;
/// openConnection calls it too.
void install();

/// The engine's reads of database files in this process (not of journals).
struct Reads {
    /// How many have begun since the process started.
    quint64 begun = 0;
    /// How many are under way now: a read that lasts (a slow disk or share) is under way all along.
    int underWay = 0;
};
Reads reads();

/// How many times since the process started the system refused the engine a lock on a database file
/// because another holds one in the way (each try of the engine's busy wait is one).
quint64 locksRefused();

/// For tests: `wait` is called inside every read of a database file, on the reading thread, before the read
/// is passed on (a disk or a share that is slow to answer): the read is under way meanwhile. Null: none.
void slowReadsForTests(void (*wait)());
/// For tests: `hook` is called inside the layer's every open of a database file or a rollback journal, with
/// its name, after the layer looked at what stands under the name and before the system's layer opens it
/// (where another program may put something else under the name). Null: none.
void beforeOpensForTests(void (*hook)(const char* name));
/// Tells `told` whether this process holds the engine's read lock on a database file, for as long as it
/// lives: true before the first connection of the process takes the lock (at once when one holds it
/// already), false after the last one let go of it (and when the watch ends while one holds it). Called
/// on the thread of the connection that takes or lets go of the lock, one call at a time, while the
/// connections of the process wait to take or let go of theirs: `told` must not call the engine.
class ReadLockWatch {
public:
    ReadLockWatch(const QString& databaseFile, std::function<void(bool holds)> told);
    ~ReadLockWatch();
    ReadLockWatch(const ReadLockWatch&) = delete;
    ReadLockWatch& operator=(const ReadLockWatch&) = delete;

private:
    quint64 m_id = 0;
};

/// True while a commit on db (a write transaction of db's main database) holds the pending lock: it found
/// other connections reading, and no new reader can begin until it has committed or let go of the lock.
bool keepsReadersOut(sqlite3* db);
/// Lets go of the pending lock that a commit on db holds (keepsReadersOut), so that other connections'
/// reads go on while it waits; the transaction keeps its write lock, and the engine's next try to commit
/// takes the pending lock again first. False when it held none, or the system refused.
bool letReadersIn(sqlite3* db);

/// What stands under the name of the rollback journal of `databaseFile` where it is no regular file, as the
/// user is told it: what, the journal's name and what to do. Empty where nothing or a regular file stands.
/// What the last look or open of the journal on this thread refused counts first, once: another thing may
/// stand there by now.
QString journalInTheWay(const QString& databaseFile);

/// What stands under the name of database file `databaseFile` where it is no regular file nor a link to one
/// (a pipe, a folder, a device, a link to one of them or to nothing), as the user is told it: what, the
/// file's name and what to do. Empty where nothing, a regular file or a link to one stands. What the last
/// open of the file on this thread refused counts first, once, as for the journal.
QString databaseInTheWay(const QString& databaseFile);

}  // namespace EngineFiles
