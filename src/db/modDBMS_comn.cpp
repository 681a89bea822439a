/*
 * Counts the rows that still hold a master value and turns the count into a yes or no for the
 * caller, who must not delete on yes. The value is bound as a parameter, after asNumber has
 * settled its type when it is not text.
 */
#include "db/modDBMS_comn.h"

#include "core/AppError.h"
#include "core/modMsgBox.h"
#include "db/DBErrors.h"
#include "db/modMDB_Func.h"

namespace {

QVariant asNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: return value;
    default: break;
    }
    // Whole numbers are tried first so that long ones keep every digit: "12" becomes the integer
    // 12, "1.5" falls through to a double, and empty text or a null ends in the throw.
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const double real = text.toDouble(&ok);
    if (ok)
        return real;
    throw AppError(DBError::kTypeMismatch, QStringLiteral("Type mismatch"));
}

}  // namespace

bool CheckInUse(const QString& table, const QString& column, const QVariant& value, bool valueIsText, const QString& displayName,
                bool showMessage, const QString& extraCondition, const QVariantList& extraValues)
{
    QString condition = column + QStringLiteral(" = ?");
    QVariantList values{valueIsText ? QVariant(value.toString()) : asNumber(value)};
    // The extra values follow the main one, in the order of the question marks.
    if (!extraCondition.isEmpty()) {
        condition += QStringLiteral(" AND ") + extraCondition;
        values += extraValues;
    }
    if (DBGetCount(table, condition, values) <= 0)
        return false;
    if (showMessage)
        MsgInfo(QStringLiteral("해당 데이터가 「") + displayName
                + QStringLiteral("」에서 사용중이기 때문에 삭제할 수 없습니다."));
    return true;
}
