#pragma once
#include <QString>

#include <optional>

/// The user-table side of the login: which user a login ID and password identify.
/// Login IDs are compared without regard to letter case; the ID always reaches the query as a value.
namespace LoginCheck {

/// The user a login identified.
struct Verified {
    /// The user's key (`local_user.code`).
    qint64 code = 0;
    /// The stored password is an older plain one (to be rewritten hashed after the login).
    bool storedInPlain = false;
};

/// Checks the ID and password against `local_user`. The user is the one row of that ID whose stored
/// password the typed one verifies (VerifyPassword). No such row, a row without a key, two or more
/// rows that verify (two users sharing an ID with the same password: which one logs in cannot be told)
/// and a user table that cannot be read (its message has shown) all give nullopt.
std::optional<Verified> CheckLogin(const QString& loginId, const QString& password);

/// True when the first user row of the ID has no password (empty or missing), or there is no such row.
/// False when the user table cannot be read.
bool HasEmptyPassword(const QString& loginId);

/// Stores the password of the user in the hashed form (a plain older password after a login that
/// verified it). Returns true when the row was written.
bool RewritePassword(qint64 userCode, const QString& password);

}  // namespace LoginCheck
