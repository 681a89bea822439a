/*
 * Adds a column to an existing table in steps: probe for it, build the SQL text, then run it.
 * DBAddColumn drives the others, and BuildAddColumn only composes text, so it touches no database.
 * An unknown type code travels as an empty string from typeText through an empty alter statement
 * to a false result, with nothing run.
 */
#include "db/modDBUpdate_ADO.h"

#include "core/AppError.h"
#include "core/modMsgBox.h"
#include "db/DBErrors.h"
#include "db/modMDB_Func.h"

namespace {

// Tells an absent table or column from a probe that failed for another reason, such as a lock,
// which must not lead to an ALTER TABLE.
bool meansMissing(long number)
{
    return number == DBError::kNotFound || number == DBError::kNoValue || number == DBError::kSyntax
           || number == DBError::kNoSuchTable;
}

QString typeText(int typeCode, int size)
{
    switch (typeCode) {
    case kColSmallInt: return QStringLiteral("SMALLINT");
    case kColLong: return QStringLiteral("INTEGER");
    case kColDouble: return QStringLiteral("DOUBLE");
    case kColVarChar:
        // Size 0 gives VARCHAR(255), size 20 gives VARCHAR(20).
        return QStringLiteral("VARCHAR(") + QString::number(size == 0 ? 255 : size) + QStringLiteral(") COLLATE NOCASE");
    case kColText: return QStringLiteral("TEXT COLLATE NOCASE");
    case kColDate: return QStringLiteral("TEXT COLLATE NOCASE");
    case kColTinyInt: return QStringLiteral("TINYINT");
    default: return {};
    }
}

bool isTextType(int typeCode)
{
    return typeCode == kColVarChar || typeCode == kColText || typeCode == kColDate;
}

QString defaultText(int typeCode, const QVariant& defaultValue)
{
    if (defaultValue.isNull())
        return QStringLiteral("NULL");
    const QString text = defaultValue.toString();
    // Double quotes are stripped from a copy only to test for emptiness: a default of two double
    // quotes becomes '', while 'A' goes into the statement with its own quotes.
    if ((typeCode == kColVarChar || typeCode == kColText) && QString(text).remove(QLatin1Char('"')).isEmpty())
        return QStringLiteral("''");
    return text;
}

}  // namespace

Existence DBChkExistence(int kind, const QString& table, const QString& column)
{
    QString probe;
    if (kind == 1)
        probe = QStringLiteral("SELECT * FROM ") + table;
    else if (kind == 2)
        probe = QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table;
    else
        return Existence::Missing;
    try {
        // The value read is ignored; only whether the query throws matters.
        DBGetValue(probe);
        return Existence::Exists;
    } catch (const AppError& error) {
        if (meansMissing(error.number()))
            return Existence::Missing;
        ShowProcedureError(error, QStringLiteral(") in procedure DBChkExistence of Module modDBUpdate_ADO"));
        return Existence::Unknown;
    }
}

AddColumnStatements BuildAddColumn(const QString& table, const QString& column, int typeCode, int size,
                                   const QVariant& defaultValue, const QString& afterStatement)
{
    AddColumnStatements statements;
    const QString type = typeText(typeCode, size);
    if (type.isEmpty())
        return statements;
    const QString defaultPart = defaultText(typeCode, defaultValue);
    // For column c of table t, code 2 and default 0, this reads ALTER TABLE t ADD COLUMN c INTEGER
    // DEFAULT 0 NOT NULL, with the names in backquotes.
    statements.alter = QStringLiteral("ALTER TABLE `") + table + QStringLiteral("` ") + QStringLiteral(" ADD COLUMN `") + column
                       + QStringLiteral("`") + QStringLiteral(" ") + type + QStringLiteral(" DEFAULT ") + defaultPart
                       + QStringLiteral(" NOT NULL");
    if (afterStatement == QLatin1String(kDefUpdate)) {
        // Text columns are filled with '' whatever their default; numeric ones reuse the default,
        // such as 0.
        const QString backFillValue = isTextType(typeCode) ? QStringLiteral("''") : defaultPart;
        statements.backFill = QStringLiteral("UPDATE `") + table + QStringLiteral("` SET `") + column + QStringLiteral("` = ")
                              + backFillValue + QStringLiteral(" WHERE `") + column + QStringLiteral("` IS NULL");
    } else {
        statements.backFill = afterStatement;
    }
    return statements;
}

bool DBAddColumn(const QString& table, const QString& column, int typeCode, int size, const QVariant& defaultValue,
                 const QString& afterStatement)
{
    // An existing column returns before the after statement, so a repeated call changes nothing.
    switch (DBChkExistence(2, table, column)) {
    case Existence::Exists: return true;
    case Existence::Unknown: return false;
    case Existence::Missing: break;
    }
    const AddColumnStatements statements = BuildAddColumn(table, column, typeCode, size, defaultValue, afterStatement);
    if (statements.alter.isEmpty())
        return false;
    try {
        // The column must exist before the after statement can name it. Raise makes a failure
        // arrive here as an AppError, so a failed ALTER skips the second statement.
        DBExecute(statements.alter, {}, DBExecOption::Raise);
        if (!statements.backFill.isEmpty())
            DBExecute(statements.backFill, {}, DBExecOption::Raise);
    } catch (const AppError&) {
        return false;
    }
    return true;
}
