/*
 * Puts the caller's field name into one fixed sentence shown by MsgInfo.
 */
#include "masters/rules/RequiredField.h"

#include "core/modMsgBox.h"

void ShowRequiredField(const QString& fieldName)
{
    MsgInfo(QStringLiteral("[") + fieldName + QStringLiteral("]은(는) 필수 입력 사항입니다."), QStringLiteral("필수입력"));
}
