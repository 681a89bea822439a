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
namespace EngineFiles {

/// Makes the layer the engine's default, once; later calls do nothing. The process does so before main;
/// openConnection calls it too.
void install();

/// For tests: `hook` is called inside the layer's every open of a database file or a rollback journal, with
/// its name, after the layer looked at what stands under the name and before the system's layer opens it
/// (where another program may put something else under the name). Null: none.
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

/// What stands under the name of database file `databaseFile` where it is no regular file nor a link to one
/// (a pipe, a folder, a device, a link to one of them or to nothing), as the user is told it: what, the
/// file's name and what to do. Empty where nothing, a regular file or a link to one stands. What the last
/// open of the file on this thread refused counts first, once, as for the journal.
QString databaseInTheWay(const QString& databaseFile);

}  // namespace EngineFiles
