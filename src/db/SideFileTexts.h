#pragma once
#include <QString>

/// What the user is told of a file beside a database that cannot serve, or of the database file itself: why
/// it does not open, what stands under its name instead, why its locks are refused, in the user's words.
namespace SideFileTexts {

/// Why the file could not be opened (errno).
QString openFailure(int error);
#ifdef Q_OS_UNIX
/// What stands under the file's name instead of a regular file (its st_mode).
QString notAFile(unsigned mode);
/// What a link under the file's name leads to where that is no regular file (its st_mode; 0: nothing).
QString linkTo(unsigned mode);
#endif
/// Why the system refused the file's locks (errno).
QString lockFailure(int error);
/// The warning that the file `path` cannot serve: `cannotUse` (what the file is for, that it cannot be
/// used), the file, why, and `meanwhile` (what goes on without it).
QString cannotServe(const QString& cannotUse, const QString& path, const QString& reason, const QString& meanwhile);
#ifdef Q_OS_UNIX
/// The refusal of a database file whose rollback journal's name `journal` holds what is no regular file (its
/// st_mode): that the file can be neither read nor saved, the journal's name, what stands there and what to
/// do.
QString journalInTheWay(const QString& journal, unsigned mode);
/// The refusal of a database file under whose name `path` stands what is no regular file: that the file
/// cannot be opened, its name, what stands there (`what`: notAFile or linkTo) and what to do.
QString databaseInTheWay(const QString& path, const QString& what);
#endif

/// The refusal of a file `path` that opened but is no database of this program (`reason`: why, e.g. that it is
/// empty or lacks the program's tables): the file's name and what to do (check the file; where another
/// program was replacing or copying it, start again once it is done; else put a backup in its place).
QString notThisProgramsDatabase(const QString& path, const QString& reason);
/// The refusal of a start where another program (another PC's, or a copying, backup or checking tool) held the
/// database file `path` locked for all the `seconds` the start waited: the file and what to do (close that
/// program, or wait until it is done, and start again).
QString lockedAtStart(const QString& path, int seconds);
/// The end of an opening of database file `path` (the program's start, or an opening anew where `again`) that the
/// user stopped while it waited for another PC's or program's save: that the start (or the opening) was given
/// up, the file, and what to do (start again once that save is over).
QString openingStopped(const QString& path, bool again);
/// The refusal of a read or a save of database file `path` that another PC or program kept locked for as long
/// as the statement could wait: that nothing was read or saved, and to try again in a while.
QString lockedMeanwhile(const QString& path);
/// The refusal of a database file whose rollback journal `journal` (the work file of a save, which a save
/// left half done holds the undo of) could not be opened (errno): the journal's name, why and what to do
/// (keep the file, and let this PC read and write it).
QString journalUnopened(const QString& journal, int error);
/// The refusal of a database file `path` that could not be opened (errno; 0 where the system did not say).
QString databaseUnopened(const QString& path, int error);
/// The refusal of a save to database file `path` that the file refuses (it was opened for reading only: no
/// right to write it, or a read-only file), or, where `folder` is set, that its folder refuses (the save's
/// journal cannot be made there): that nothing was saved, the file or the folder, why and what to do.
QString notWritable(const QString& path, bool folder);
/// The refusal of a read of database file `path` that found a save left unfinished (its journal beside the
/// file), which a connection that only reads cannot undo: that nothing was read, why and what to do.
QString unfinishedSave(const QString& path);
/// The refusal of a database file `path` that holds something else than a table (a view, an index: `what`,
/// its kind as the engine's catalogue names it) under the name of one of the program's tables `table`: that
/// the file could not be brought up to date, why and what to do.
QString notATable(const QString& path, const QString& table, const QString& what);
/// The refusal of database file `path` beside which a write-ahead log `log` stands (the file's name and "-wal"):
/// the program never writes the file through one, so it is another program's or an older copy's, and taking it
/// in would write its pages into the file. That the file was neither read nor saved and both were left as they
/// are, both files, why and what to do (move the log away where it is not this file's; where a tool was at
/// work on the file, open the file with that tool and close it first).
QString logBeside(const QString& path, const QString& log);
/// The refusal of a read or a save of database file `path` that another program switched to its WAL mode (the
/// file's header says so), which only a start of the program sets back: that nothing was read or saved, why
/// and what to do.
QString inWalMode(const QString& path);
/// The refusal of a save (`save`) or a read of database file `path` that another program moved away or replaced
/// with another file since the program opened it: that nothing was saved or read, the file, why and what to do
/// (close the program and start it again).
QString replaced(const QString& path, bool save);
/// A read or write of the database file `path` (or of its journal) that the disk or the share failed (errno;
/// 0 where the system did not say): the file, why and what to do (check the disk or the connection to the
/// share, and try again).
QString diskFailure(const QString& path, int error);

}  // namespace SideFileTexts
