#include <sqlite3.h>

#include <optional>

#include "core/DecimalDigits.h"
#include "core/modMsgBox.h"
#include "db/DBConnectionState.h"
#include "db/DBErrors.h"
#include "db/DBTransaction.h"
#include "db/modMDB_Func.h"

QString DBGetNewCode(const QString& table, const QString& column, qint16 totalLength, const QString& prefix,
                     const QString& extraCondition, const QVariantList& extraValues)
{
    const int p = int(prefix.size());
    if (p >= totalLength)
        return prefix;
    const int n = totalLength - p;
    const QString zeros(n, QLatin1Char('0'));
    const QString nines(n, QLatin1Char('9'));

    // Written so that an index on the column serves it: the engine walks the index down from the top of
    // the range and stops at the first code that passes, instead of reading the table. "column <> ''"
    // changes nothing (no empty code lies in the range or begins with a prefix) but lets the engine use
    // an index of the non-empty codes only. Without a prefix the length test uses the engine's own
    // length(), so that an index on (length(column), column) serves it exactly when the column also
    // holds codes of other lengths; for a numeric text it counts the same characters as LEN.
    QString sql = QStringLiteral("SELECT MAX(") + column + QStringLiteral(") FROM ") + table + QStringLiteral(" WHERE ") + column
                  + QStringLiteral(" <> ''");
    QVariantList values;
    if (prefix.isEmpty()) {
        sql += QStringLiteral(" AND length(") + column + QStringLiteral(") = ") + QString::number(n) + QStringLiteral(" AND ")
               + column + QStringLiteral(" BETWEEN '") + zeros + QStringLiteral("' AND '") + nines + QStringLiteral("'")
               + QStringLiteral(" AND ISNUMERIC(") + column + QStringLiteral(")");
    } else {
        sql += QStringLiteral(" AND ") + column + QStringLiteral(" LIKE ?") + QStringLiteral(" AND RIGHT(") + column
               + QStringLiteral(",") + QString::number(n) + QStringLiteral(")") + QStringLiteral(" BETWEEN '") + zeros
               + QStringLiteral("' AND '") + nines + QStringLiteral("'");
        values.append(prefix + QLatin1Char('%'));
    }
    if (!extraCondition.isEmpty()) {
        sql += QStringLiteral(" AND ") + extraCondition;
        values += extraValues;
    }

    const QString greatest = DBGetValue(sql, values).toString();
    QString digits;
    if (greatest.isEmpty()) {
        digits = QString(n - 1, QLatin1Char('0')) + QLatin1Char('1');
    } else {
        // Counted on the decimal digits themselves: a series of up to 20 digits does not fit a machine
        // number, and its last code must overflow rather than wrap around.
        const QString last = greatest.right(n).trimmed();
        if (!DecimalDigits::isAllDigits(last))
            throw AppError(DBError::kTypeMismatch, QStringLiteral("Type mismatch"));
        digits = DecimalDigits::plusOne(last).rightJustified(n, u'0');
    }
    const QString code = prefix + digits;
    if (code.size() <= totalLength)
        return code;
    MsgInfo(QStringLiteral("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.(") + table + QLatin1Char('.') + column
            + QLatin1Char(')'));
    return QString();
}

qint32 DBGetIdentity()
{
    return qint32(sqlite3_last_insert_rowid(DBConnectionState::connection()));
}

NewCodeInsert DBInsertWithNewCode(const NewCodeSeries& series, const QString& insertSql, QVariantList values, int codeValueIndex)
{
    NewCodeInsert result;
    std::optional<DBTransaction> transaction;
    try {
        transaction.emplace();
    } catch (const AppError& error) {
        ShowDBExecuteFailure(error);
        return result;
    }
    result.code =
        DBGetNewCode(series.table, series.column, series.totalLength, series.prefix, series.extraCondition, series.extraValues);
    if (result.code.isEmpty())  // the series is exhausted and its message has shown: nothing to save
        return result;
    if (codeValueIndex >= 0 && codeValueIndex < values.size())
        values[codeValueIndex] = result.code;
    const int affected = DBExecute(insertSql, values);
    if (affected <= 0)
        return result;
    const qint32 identity = DBGetIdentity();
    try {
        transaction->commit();
    } catch (const AppError& error) {
        ShowDBExecuteFailure(error);
        return result;
    }
    result.recordsAffected = affected;
    result.identity = identity;
    return result;
}
