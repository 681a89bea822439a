/*
 * Turns a typed ID and password into at most one user key by testing the password against each row
 * UserRepo returns for the ID. An AppError from the database ends here: the function shows the
 * message and returns its negative result.
 */
#include "shell/LoginCheck.h"

#include <QVariant>

#include "core/AppError.h"
#include "core/PasswordRule.h"
#include "db/modMDB_Func.h"
#include "masters/repo/UserRepo.h"

namespace LoginCheck {

std::optional<Verified> CheckLogin(const QString& loginId, const QString& password)
{
    std::vector<UserRow> candidates;
    try {
        candidates = UserRepo::loginCandidates(loginId);
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
        return std::nullopt;
    }
    std::optional<Verified> found;
    int matches = 0;
    for (const UserRow& user : candidates) {
        if (!VerifyPassword(password, user.loginpwd))
            continue;
        // Counted before the key test, so a match without a key still makes a second match
        // ambiguous: two matches, one of them with key 0, give nullopt.
        ++matches;
        // A row without a key reads as key 0, which no user has.
        if (user.code <= 0)
            continue;
        // An empty stored password is not reported as plain.
        found = Verified{user.code, !user.loginpwd.isEmpty() && !IsPasswordHash(user.loginpwd)};
    }
    if (matches != 1)
        return std::nullopt;
    return found;
}

bool HasEmptyPassword(const QString& loginId)
{
    try {
        const std::vector<UserRow> candidates = UserRepo::loginCandidates(loginId);
        return candidates.empty() || candidates.front().loginpwd.isEmpty();
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
        return false;
    }
}

bool RewritePassword(qint64 userCode, const QString& password)
{
    try {
        return UserRepo::setStoredPassword(userCode, HashPassword(password)) > 0;
    } catch (const AppError& error) {
        ShowDBExecuteFailure(error);
        return false;
    }
}

}  // namespace LoginCheck
