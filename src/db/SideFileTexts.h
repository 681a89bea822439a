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

}  // namespace SideFileTexts
