#include <sqlite3.h>

#include <QFile>

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "db/DBConnectionState.h"
#include "db/DBErrors.h"
#include "db/DBTransaction.h"
#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"

using DBConnectionState::connection;
using DBConnectionState::showBox;

namespace {

/// The text of DBExecute's box: "Error ", the number, ": " and the description, or the description alone where
/// it is the program's own text (which names the file and says what to do; the number adds nothing there).
QString errorText(const AppError& error)
{
    if (error.inOwnWords())
        return error.description();
    return QStringLiteral("Error ") + QString::number(error.number()) + QStringLiteral(": ") + error.description();
}

void writeStatementLog(const QString& sql)
{
    const QString line = Clock::now().toString(QStringLiteral("yyMMddhhmmss")) + QLatin1Char('\t') + sql + QLatin1Char(';');
    QFile file(SQLLogFilePath());
    if (!file.open(QIODevice::Append))
        throw AppError(DBError::kFileAccess, QStringLiteral("Cannot open the statement log: ") + file.errorString());
    const QByteArray bytes = (SQLToHex(line) + QStringLiteral("\r\n")).toLatin1();
    if (file.write(bytes) != bytes.size())
        throw AppError(DBError::kFileAccess, QStringLiteral("Cannot write the statement log: ") + file.errorString());
}

/// True for a statement that writes rows of a table: its first word is INSERT, UPDATE, DELETE or
/// REPLACE (or WITH, which leads one of them here).
bool changesRows(const QString& sql)
{
    const QString text = sql.trimmed();
    qsizetype end = 0;
    while (end < text.size() && text.at(end).isLetter())
        ++end;
    const QString word = text.left(end).toUpper();
    return word == QLatin1String("INSERT") || word == QLatin1String("UPDATE") || word == QLatin1String("DELETE")
           || word == QLatin1String("REPLACE") || word == QLatin1String("WITH");
}

int runAction(const QString& sql, const QVariantList& values)
{
    sqlite3* db = connection();
    // A write of its own waits for other PCs as a save in a transaction does.
    if (sqlite3_get_autocommit(db) && changesRows(sql)) {
        DBTransaction transaction;
        const int affected = runAction(sql, values);
        transaction.commit();
        return affected;
    }
    const sqlite3_int64 before = sqlite3_total_changes64(db);
    SqliteSupport::Statement statement(db, sql, values);
    while (statement.step()) {
    }
    const sqlite3_int64 total = sqlite3_total_changes64(db) - before;
    // The rows an INSERT, UPDATE or DELETE changed itself, not those its triggers wrote beside them (a
    // save checks that it changed its one row); other statements are counted by the total, so one that
    // changes no rows (ALTER TABLE) reports 0.
    if (total > 0 && changesRows(sql))
        return int(sqlite3_changes64(db));
    return int(total);
}

}  // namespace

int DBExecute(const QString& sql, const QVariantList& values, DBExecOptions options)
{
    int affected = 0;
    try {
        affected = runAction(sql, values);
    } catch (const AppError& error) {
        if (!options.testFlag(DBExecOption::NoMessage))
            ShowDBExecuteFailure(error);
        if (options.testFlag(DBExecOption::Raise))
            throw;
        affected = 0;
    }
    if (g_bSQLLog) {
        try {
            writeStatementLog(sql);
        } catch (const AppError& error) {
            if (!options.testFlag(DBExecOption::NoMessage))
                ShowDBExecuteFailure(error);
        }
    }
    return affected;
}

int DBExecuteEach(const QString& sql, const std::vector<QVariantList>& valueRows)
{
    if (valueRows.empty())
        return -1;
    sqlite3* db = connection();
    SqliteSupport::Statement statement(db, sql, valueRows.front());
    for (size_t i = 0; i < valueRows.size(); ++i) {
        if (i > 0)
            statement.rebind(valueRows[i]);
        const sqlite3_int64 before = sqlite3_total_changes64(db);
        while (statement.step()) {
        }
        if (sqlite3_total_changes64(db) == before)
            return int(i);
    }
    return -1;
}

void ShowDBExecuteFailure(const AppError& error)
{
    // The user's own choice, and a file that a newer build marked: said as they are.
    if (error.number() == DBError::kCancelled) {
        showBox(error.description(), g_sAppTitle, MsgIcon::Information);
        return;
    }
    if (error.number() == DBError::kNewerBuild) {
        showBox(error.description(), g_sAppTitle, MsgIcon::Warning);
        return;
    }
    const bool readOnlyWrite = g_bDBReadOnly && error.number() == DBError::kFail;
    showBox(readOnlyWrite ? QStringLiteral("읽기전용으로 DB가 열렸기 때문에 쓰기를 할 수 없습니다.") : errorText(error),
            g_sAppTitle, MsgIcon::None);
}

QString SQLStr(const QString& text)
{
    QString result = text;
    const qsizetype nul = result.indexOf(QChar(0));
    if (nul >= 0)
        result.truncate(nul);
    result.replace(QLatin1Char('\''), QLatin1String("''"));
    return result;
}

QString SQLToHex(const QString& text)
{
    QString hex;
    hex.reserve(text.size() * 4);
    for (const QChar c : text)
        hex += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return hex;
}

QString SQLLogFilePath()
{
    return ProgramFolder::filePath(QStringLiteral("SQLLog_") + Clock::today().toString(QStringLiteral("yyMMdd"))
                                   + QStringLiteral(".dat"));
}
