#pragma once
#include <QString>
#include <optional>
#include <vector>

#include "db/TableDef.h"
#include "masters/rows/UserRow.h"

/// The user table `local_user`: its declaration and every statement on it. Login IDs compare without
/// regard to case and always reach a statement as a value. Failures throw AppError and show nothing
/// (the repository convention of db/modMDB_Func.h).
namespace UserRepo {

/// The table's declaration, with its built-in row 1.
const TableDef& table();

/// The users of a login ID (letter case not significant), by key: their key and stored password only.
std::vector<UserRow> loginCandidates(const QString& loginId);

/// The key, name and business place of a user, by key; nullopt when there is no such row.
std::optional<UserRow> loginUser(qint64 code);

/// The key, name and business place of the first user (lowest key) of a login ID; nullopt when none.
std::optional<UserRow> firstLoginUser(const QString& loginId);

/// Stores a password in its stored form for a user. Returns the number of rows written (0 when the
/// user is gone).
int setStoredPassword(qint64 code, const QString& storedPassword);

/// Every column of a user; nullopt when there is no such row.
std::optional<UserRow> byKey(qint64 code);

/// Inserts a user with the audit stamps of the logged-in user; the row's key becomes the new one,
/// which is returned.
qint64 insert(UserRow& row);

/// The first user of a new installation as the statement that CreateNewDatabase runs after the
/// built-in rows: user code 2, login ID in upper case, "manage_id" "01", business place 1, the name
/// (the login ID when empty), audit stamps of user 1 at the database's time.
BoundStatement firstUserInsert(const FirstUser& user);

}  // namespace UserRepo
