/*
 * Runs SQL reads on the program's connection and turns their failures into message boxes. Results
 * reach callers as a filled Recordset, row by row through a callback, or as a single value. The
 * first two wrap a failing statement's error in DBQueryError, which carries the SQL so that a
 * later report can show it, while DBGetValue lets the error through unwrapped.
 */
#include <optional>

#include "core/AppState.h"
#include "db/DBConnectionState.h"
#include "db/DBErrors.h"
#include "db/SqliteSupport.h"
#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"

using DBConnectionState::connection;
using DBConnectionState::showBox;

namespace DBConnectionState {

void showQueryFailure(const AppError& error, const QString& sql, bool withStatement)
{
    // A read of a report's run that was let go (for a save of this PC's own, or given way to another PC's)
    // is made again with the whole run: nothing to tell.
    if (error.number() == DBError::kChangedWhileRead)
        return;
    // The user's own choice to stop waiting for another PC: said as it is.
    if (error.number() == DBError::kCancelled) {
        showBox(error.description(), g_sAppTitle, MsgIcon::Information);
        return;
    }
    // The error's own description stands unless a case below replaces it; kLocked changes only the
    // title.
    QString firstLine = error.description();
    QString title = QStringLiteral("ERROR");
    if (error.number() == DBError::kNoConnection) {
        firstLine = QStringLiteral("Data Base MDB가 선언되지 않았습니다.");
        title = QStringLiteral("MDB 오류");
    } else if (error.number() == DBError::kNotFound) {
        firstLine = QStringLiteral("Jet Data Base Engine의 식을 확인하세요.");
        title = QStringLiteral("Query");
    } else if (error.number() == DBError::kLocked) {
        title = QStringLiteral("MDB 오류");
    }
    showBox(withStatement ? firstLine + QLatin1Char('\r') + sql : firstLine, title, MsgIcon::Information);
}

/// DBQueryRows on a given connection.
int queryRowsOn(sqlite3* db, const QString& sql, const QVariantList& values, const std::function<void(const QueryRow&)>& each)
{
    const auto failed = [&sql](const AppError& error) { return DBQueryError(error, sql); };
    std::optional<SqliteSupport::Statement> statement;
    QStringList names;
    bool more = false;
    try {
        statement.emplace(db, sql, values);
        // The columns are those of the first step: a statement prepared earlier is made anew there
        // when the schema has changed since.
        more = statement->step();
        const int columns = statement->columnCount();
        names.reserve(columns);
        for (int i = 0; i < columns; ++i)
            names.append(statement->columnName(i));
    } catch (const AppError& error) {
        throw failed(error);
    }
    // One row object, bound to the statement's handle, serves the whole loop, so a callback must
    // take what it needs before the next step.
    const QueryRow row(statement->handle(), names);
    int count = 0;
    while (more) {
        // Outside the try: an exception from the callback ends the read and reaches the caller as
        // thrown, not as a DBQueryError.
        each(row);
        ++count;
        try {
            more = statement->step();
        } catch (const AppError& error) {
            throw failed(error);
        }
    }
    return count;
}

}  // namespace DBConnectionState

using DBConnectionState::queryRowsOn;
using DBConnectionState::showQueryFailure;

int DBQuery(Recordset& rs, const QString& sql, const QVariantList& values)
{
    CloseRecordset(rs);
    try {
        SqliteSupport::fillRecordset(connection(), rs, sql, values);
        return rs.recordCount();
    } catch (const AppError& error) {
        rs.close();
        throw DBQueryError(error, sql);
    }
}

// Gives the record count, so 0 is an empty result and -1 a failure; after kChangedWhileRead the -1
// comes without a box.
int DBOpenRecordset(Recordset& rs, const QString& sql, const QVariantList& values)
{
    try {
        return DBQuery(rs, sql, values);
    } catch (const DBQueryError& error) {
        showQueryFailure(error, sql);
        return -1;
    } catch (const std::bad_alloc&) {
        // DBQuery catches only AppError, so a recordset half filled when memory ran out is closed
        // here.
        rs.close();
        showBox(QStringLiteral("Out of memory") + QLatin1Char('\r') + sql, QStringLiteral("ERROR"), MsgIcon::Information);
        return -1;
    }
}

int DBQueryRows(const QString& sql, const QVariantList& values, const std::function<void(const QueryRow&)>& each)
{
    // connection() is evaluated before queryRowsOn enters its try, so an error thrown by it would
    // carry no SQL.
    return queryRowsOn(connection(), sql, values, each);
}

void ShowDBQueryFailure(const AppError& error)
{
    // A plain AppError has no statement to show; the SQL part of the message is then empty.
    const auto* query = dynamic_cast<const DBQueryError*>(&error);
    showQueryFailure(error, query ? query->statement() : QString());
}

void ShowDBSearchFailure(const AppError& error)
{
    showQueryFailure(error, QString(), false);
}

QVariant DBGetValue(const QString& sql, const QVariantList& values)
{
    SqliteSupport::Statement statement(connection(), sql, values);
    if (!statement.step())
        return QString();
    const QVariant value = statement.value(0);
    // NULL and a missing row both give an empty string: DBGetNewCode's MAX over no matching codes
    // is NULL, and its isEmpty() test then starts the series at 1.
    return value.isNull() ? QVariant(QString()) : value;
}

qint32 DBGetCount(const QString& table, const QString& condition, const QVariantList& values)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table;
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    return qint32(DBGetValue(sql, values).toLongLong());
}
