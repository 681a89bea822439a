#include "shell/LoginCheck.h"

#include <QVariant>

#include "core/AppError.h"
#include "core/PasswordRule.h"
#include "db/modMDB_Func.h"

namespace LoginCheck {

std::optional<Verified> CheckLogin(const QString& loginId, const QString& password)
{
    Recordset rs;
    if (DBOpenRecordset(rs,
                        QStringLiteral("SELECT code, loginpwd FROM local_user WHERE UCASE(loginid) = UCASE(?) "
                                       "ORDER BY code"),
                        {loginId})
        <= 0)
        return std::nullopt;
    std::optional<Verified> found;
    int matches = 0;
    for (; !rs.eof(); rs.moveNext()) {
        const QVariant stored = rs.field("loginpwd");
        if (!VerifyPassword(password, stored))
            continue;
        ++matches;
        const QVariant code = rs.field("code");
        if (code.isNull())
            continue;
        const QString storedText = stored.isNull() ? QString() : stored.toString();
        found = Verified{code.toLongLong(), !storedText.isEmpty() && !IsPasswordHash(storedText)};
    }
    if (matches != 1)
        return std::nullopt;
    return found;
}

bool HasEmptyPassword(const QString& loginId)
{
    Recordset rs;
    const int rows = DBOpenRecordset(
        rs, QStringLiteral("SELECT loginpwd FROM local_user WHERE UCASE(loginid) = UCASE(?) ORDER BY code"), {loginId});
    if (rows < 0)
        return false;
    if (rows == 0)
        return true;
    const QVariant stored = rs.field("loginpwd");
    return stored.isNull() || stored.toString().isEmpty();
}

bool RewritePassword(qint64 userCode, const QString& password)
{
    try {
        return DBExecute(QStringLiteral("UPDATE local_user SET loginpwd = ? WHERE code = ?"),
                         {HashPassword(password), userCode})
               > 0;
    } catch (const AppError&) {
        return false;
    }
}

}  // namespace LoginCheck
