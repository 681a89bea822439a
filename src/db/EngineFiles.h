#pragma once
#include <QString>
#include <QtGlobal>

/// The database engine's file layer in this program: the engine reads, writes and locks its files through
/// it, and it passes everything on to the system's own layer, so that the db layer can step in, for every
/// connection of the process, where the system's layer alone falls short.
///
/// It is the engine's default from the start of the process on (before main), so that every connection
/// opened afterwards goes through it; a layer a test installs over it passes on to it in turn.
///
/// Where it steps in:
///  - A commit that waits for readers to leave holds the file's pending lock, which lets no new reader in, at
///    a stretch only while those readers may still end: past a few hundred milliseconds it lets go of it for
///    a gap in which the readers that wait come in, and the engine's next try after the gap takes it again;
///    the transaction's write lock stays held all along (EnginePendingLock). A reader that does not let go (a
///    PC frozen in a statement) thus keeps no other PC's reads out while a save waits for it.
///  - A connection's read lock waits while other connections of the process read and a commit of another
///    process waits at the pending lock: the system grants the process's lock to its connections without
///    asking, and the commit would find no moment without them (EngineFiles.cpp).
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
///  - No connection ever reads a file through a write-ahead log (the file's name and "-wal"), which the
///    program never writes. The engine looks for one at the start of every read of a file in the rollback
///    journal mode, and would read the file through one it finds, whatever the file's header says (and a
///    connection that writes would write it into the file): a log there is another program's, or an older
///    copy's that a sync or restore tool brought back, and the look is refused, so the read fails at once and
///    nothing of the log is read. The engine opens a log without looking only where the file's header says
///    WAL mode (another tool switched the file): the layer lets it make a new, empty one (never take one that
///    stands there, even one put there after the look) only while the process holds the file's exclusive
///    lock, as a connection that sets the file back to the rollback journal does (openConnection), and
///    refuses it otherwise. logInTheWay says what was refused, in the user's words.
namespace EngineFiles {

/// Makes the layer the engine's default, once; later calls do nothing. The process does so before main;
/// openConnection calls it too.
void install();

/// For tests: `hook` is called inside the layer's every open of a database file, a rollback journal or a
/// write-ahead log, with its name, after the layer looked at what stands under the name and before the
/// system's layer opens it (where another program may put something else under the name). Null: none.
void beforeOpensForTests(void (*hook)(const char* name));

/// For tests and benchmarks: `hook` is called with the database file's name right after the system's layer
/// granted a connection the file's read lock, while the connection holds it (as a slow share makes the
/// first read of a statement or of a read transaction wait). Null: none.
void afterReadLocksForTests(void (*hook)(const char* name));
/// What stands under the name of the rollback journal of `databaseFile` where it is no regular file, as the
/// user is told it: what, the journal's name and what to do. Empty where nothing or a regular file stands.
/// What the last look or open of the journal on this thread refused counts first, once: another thing may
/// stand there by now.
QString journalInTheWay(const QString& databaseFile);

/// The refusal of database file `databaseFile` for its write-ahead log, as the user is told it: a log that
/// stands beside the file (both files named, and what to do), or the file in WAL mode where the connection may
/// not set it back. What the last look or open of the log on this thread refused counts first; else what
/// stands there now. Empty where nothing was refused and nothing stands there.
QString logInTheWay(const QString& databaseFile);
/// The refusal of database file `databaseFile` for a write-ahead log that stands beside it now, as logInTheWay
/// tells it; empty where none stands there.
QString logBeside(const QString& databaseFile);
/// Whether the last look or open of the write-ahead log of `databaseFile` on this thread was refused because
/// the file is in WAL mode (its header says so, and no log stands beside it): a connection that may write
/// then sets it back.
bool walModeMet(const QString& databaseFile);

/// What stands under the name of database file `databaseFile` where it is no regular file nor a link to one
/// (a pipe, a folder, a device, a link to one of them or to nothing), as the user is told it: what, the
/// file's name and what to do. Empty where nothing, a regular file or a link to one stands. What the last
/// open of the file on this thread refused counts first, once, as for the journal.
QString databaseInTheWay(const QString& databaseFile);

}  // namespace EngineFiles
