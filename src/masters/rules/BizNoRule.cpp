/*
 * Accepts an empty box without checking it and regroups a number that passes BizNo_Check.
 */
#include "masters/rules/BizNoRule.h"

#include "core/MduETC.h"
#include "core/modMsgBox.h"

namespace BizNoRule {

Entry onLeave(const QString& text)
{
    if (text.isEmpty())
        return {true, text};
    if (!BizNo_Check(text)) {
        MsgInfo(QStringLiteral("유효한 사업자등록 번호가 아닙니다."));
        return {false, text};
    }
    const QString digits = QString(text).remove(QLatin1Char('-')).trimmed();
    // "1234567890" becomes "123-45-67890"; the last group takes everything from the sixth
    // character on.
    return {true, digits.left(3) + QLatin1Char('-') + digits.mid(3, 2) + QLatin1Char('-') + digits.mid(5)};
}

}  // namespace BizNoRule
