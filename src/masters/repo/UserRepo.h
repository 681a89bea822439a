#pragma once
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "db/InUseGuard.h"
#include "db/TableDef.h"
#include "masters/rows/UserRow.h"

/// The user table `local_user`: its declaration and every statement on it. Login IDs compare without
/// regard to case and always reach a statement as a value. Failures throw AppError and show nothing
/// (the repository convention of db/modMDB_Func.h).
namespace UserRepo {

/// The table's declaration, with its built-in row 1 and the unique index on the upper-cased login ID
/// (rows without a login ID aside). A file whose users share a login ID keeps working without that
/// index until the IDs differ (IndexDef::skipWhileDuplicated).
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

/// The users of a business place as the user list shows them (key, login ID, name, first telephone,
/// e-mail, birthday, memorial day; the other members stay empty), key above 1 (row 1 is no user), in
/// key order. The first form hands the rows one at a time to each and returns their number.
int listByOffice(qint64 officeCode, const std::function<void(const UserRow&)>& each);
std::vector<UserRow> listByOffice(qint64 officeCode);

/// The users of a business place whose name or login ID contains the text anywhere (LIKE with "%"
/// before and after the text as typed, its wildcard characters included), key above 1, in key order,
/// as the user search shows them (key, name, login ID, first telephone, mobile). The first form hands
/// the rows one at a time to each and returns their number.
int search(qint64 officeCode, const QString& text, const std::function<void(const UserRow&)>& each);
std::vector<UserRow> search(qint64 officeCode, const QString& text);

/// True when a user other than exceptCode has the login ID, letter case aside, in any business place.
/// An empty ID is never taken.
bool loginIdTaken(const QString& loginId, qint64 exceptCode);

/// What a save of the user edit window did.
enum class SaveResult {
    Saved,
    /// The user to save is gone; nothing was written.
    NotFound,
    /// Another user has the login ID (loginIdTaken); nothing was written.
    DuplicateLoginId,
};

/// Saves a new user in one transaction: the login ID is checked against every other user first, then
/// the row is inserted with the audit stamps of the logged-in user; row.code becomes the new key. The
/// row's office_code, manage_id and loginpwd (the stored form) are written as they stand.
SaveResult insertUser(UserRow& row);

/// Saves a changed user by key in one transaction: the login ID is checked against every other user,
/// then every field but office_code and manage_id is written with the edit stamps of the logged-in
/// user. With keepPassword the stored password stays as the database holds it (row.loginpwd is not
/// read).
SaveResult updateUser(UserRow& row, bool keepPassword);

/// Deletes a user by key; the number of rows deleted (0 when the user is gone).
int remove(qint64 code);

/// The in-use guards of a user's deletion: every audit column that holds a user code (<prefix>insemp,
/// <prefix>editemp) of every registered table, ordered by table name and within a table insert before
/// edit, each with the name of its register in the refusal message. A table registered later joins by
/// registering.
std::vector<InUseGuard> inUseGuards();

/// The name the user guard gives a table in its refusal message; the table's own name for a table
/// without one.
QString guardLabel(const QString& table);

/// The first user of a new installation as the statement that CreateNewDatabase runs after the
/// built-in rows: user code 2, login ID in upper case, "manage_id" "01", business place 1, the name
/// (the login ID when empty), audit stamps of user 1 at the database's time.
BoundStatement firstUserInsert(const FirstUser& user);

}  // namespace UserRepo
