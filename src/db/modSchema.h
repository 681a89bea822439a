#pragma once
#include <QString>

/// The first user of a new installation.
struct FirstUser {
    /// Login ID (stored in upper case); empty for no first user.
    QString loginId;
    /// The password in its stored (hashed) form, as the login checks it. Never a plain password.
    QString storedPassword;
    /// The user's name; the login ID when empty.
    QString name;
};

/// Makes a new installation's database file: every table of SchemaTables() with its built-in rows,
/// schema version "dbver" 3, and the first user when one is given (user code 2, business place 1,
/// "manage_id" "01"). A non-empty database password encrypts the file with it; an empty one makes a
/// plain file. The database is made in a temporary file beside the path and renamed to it only when
/// complete: the path never names a partial database, not even when the process is killed on the way
/// (a stray temporary file is all that can stay). On any failure AppError is thrown and nothing is left.
/// An existing file is never touched (DBError::kFileExists). Needs no open connection and leaves the
/// program's connection alone. Tests of every subsystem make their fresh databases with it.
void CreateNewDatabase(const QString& path, const QString& databasePassword, const FirstUser& firstUser = {});
