#include "db/modMDB_Func.h"

#include <sqlite3.h>

#include <QFile>
#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/DecimalDigits.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/WorkerThreads.h"
#include "core/modMsgBox.h"
#include "db/BackupCopy.h"
#include "db/DBErrors.h"
#include "db/DBPasswordConfig.h"
#include "db/DBTransaction.h"
#include "db/LongReads.h"
#include "db/ReadSnapshot.h"
#include "db/SaveWait.h"
#include "db/SqliteSupport.h"
#include "db/WriterTurns.h"
#include "db/modAdoDB.h"

bool g_bDBReadOnly = false;
bool g_bSQLLog = false;

namespace {

sqlite3* s_db = nullptr;
// The password the open connection was keyed with: a backup copy is keyed the same.
QString s_dbPassword;
/// A connection was tried and did not open: the services answer "not open" rather than "no object".
bool s_failedObject = false;
int s_busyTimeoutMs = 3000;
int s_connectTimeoutMs = 30000;

/// The read connections of other threads, kept open between their uses beside the program's connection
/// (a keyed open derives the key again, which costs far more than a read) and closed with it.
struct ReadPool {
    std::mutex mutex;
    std::vector<sqlite3*> idle;
    /// Counts the closes of the program's connection: a connection lent out before one is closed when it
    /// comes back.
    quint64 generation = 0;
};

ReadPool& readPool()
{
    static ReadPool pool;
    return pool;
}

void closeReadConnections()
{
    ReadPool& pool = readPool();
    std::vector<sqlite3*> idle;
    {
        const std::lock_guard lock(pool.mutex);
        idle.swap(pool.idle);
        ++pool.generation;
    }
    for (sqlite3* db : idle)
        sqlite3_close(db);
}

sqlite3* connection()
{
    if (s_db) {
        SaveWait::refuseWhileWaiting();
        return s_db;
    }
    if (s_failedObject)
        throw AppError(DBError::kConnectionNotOpen,
                       QStringLiteral("The connection cannot be used to perform this operation. It is either closed or invalid "
                                      "in this context."));
    throw AppError(DBError::kNoConnection, QStringLiteral("Object variable or With block variable not set"));
}

void showBox(const QString& text, const QString& title, MsgIcon icon)
{
    messageService().showMessage(MessageRequest{text, title, icon, MsgButtons::Ok, vbOK});
}

QString errorText(const AppError& error)
{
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

bool DBConnect(const QString& databaseFile, const QString& password, bool readOnly, bool sqlLog)
{
    g_bDBReadOnly = readOnly;
    g_bSQLLog = sqlLog;
    closeReadConnections();
    if (s_db) {
        SqliteSupport::closeConnection(s_db);
        s_db = nullptr;
    }
    try {
        // Opening waits for other PCs' locks as long as the connection time-out allows; the
        // statements afterwards wait the shorter busy time-out.
        sqlite3* db = SqliteSupport::openConnection(databaseFile, password, readOnly, false, s_connectTimeoutMs);
        try {
            SqliteSupport::Statement probe(
                db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'options' COLLATE NOCASE"),
                {});
            if (!probe.step() || probe.value(0).toLongLong() == 0)
                throw AppError(DBError::kUnrecognizedFormat,
                               QStringLiteral("Unrecognized database format '%1'.").arg(databaseFile));
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
        SqliteSupport::setBusyTimeout(db, s_busyTimeoutMs);
        // The program's connection runs the same few statements again and again.
        SqliteSupport::keepStatements(db);
        if (!readOnly)
            WriterTurns::attach(db, databaseFile);
        LongReads::attach(db, databaseFile);
        s_db = db;
        s_dbPassword = password;
        s_failedObject = false;
        return true;
    } catch (const AppError& error) {
        s_failedObject = true;
        showBox(QStringLiteral("DB 연결 실패\r\n") + QString::number(error.number()) + QStringLiteral(" : ")
                    + error.description(),
                QStringLiteral("오류"), MsgIcon::Warning);
        return false;
    }
}

QString ConfiguredDBPassword()
{
    return DBPasswordConfig::read();
}

void DBTerminate()
{
    if (!s_db) {
        s_failedObject = false;
        return;
    }
    closeReadConnections();
    const int rc = SqliteSupport::closeConnection(s_db);
    if (rc != SQLITE_OK) {
        const AppError error = SqliteSupport::engineError(s_db, rc);
        ShowProcedureError(error.number(), error.description(),
                           QStringLiteral(") in procedure DBTerminate of Module modMDB_Func"));
        return;
    }
    s_db = nullptr;
    s_dbPassword.clear();
    s_failedObject = false;
}

bool DBIsConnected()
{
    return s_db != nullptr;
}

bool DBIsKeyed()
{
    return s_db != nullptr && !s_dbPassword.isEmpty();
}

bool DBInTransaction()
{
    return s_db && sqlite3_get_autocommit(s_db) == 0;
}

bool DBInWriteTransaction()
{
    return DBInTransaction() && (sqlite3_txn_state(s_db, nullptr) == SQLITE_TXN_WRITE || !ReadSnapshot::held());
}

namespace {

/// Runs a query into the row set; throws the engine's failure.

void showQueryFailure(const AppError& error, const QString& sql, bool withStatement = true)
{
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

}  // namespace

int DBOpenRecordset(Recordset& rs, const QString& sql, const QVariantList& values)
{
    CloseRecordset(rs);
    try {
        SqliteSupport::fillRecordset(connection(), rs, sql, values);
        return rs.recordCount();
    } catch (const AppError& error) {
        rs.close();
        showQueryFailure(error, sql);
        return -1;
    } catch (const std::bad_alloc&) {
        rs.close();
        showBox(QStringLiteral("Out of memory") + QLatin1Char('\r') + sql, QStringLiteral("ERROR"), MsgIcon::Information);
        return -1;
    }
}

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

namespace {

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
    const QueryRow row(statement->handle(), names);
    int count = 0;
    while (more) {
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

/// The file of the open database, for read connections beside the program's; throws AppError when the
/// database has none (one in memory).
QString fileToRead()
{
    const char* file = sqlite3_db_filename(connection(), "main");
    if (!file || !*file)
        throw AppError(DBError::kFail, QStringLiteral("The open database has no file to read from."));
    return QString::fromUtf8(file);
}

/// Takes up to `count` kept read connections out of the pool into `kept`; gives the pool's generation.
quint64 takeIdle(int count, std::vector<sqlite3*>& kept)
{
    ReadPool& pool = readPool();
    const std::lock_guard lock(pool.mutex);
    while (int(kept.size()) < count && !pool.idle.empty()) {
        kept.push_back(pool.idle.back());
        pool.idle.pop_back();
    }
    return pool.generation;
}

}  // namespace

int DBQueryRows(const QString& sql, const QVariantList& values, const std::function<void(const QueryRow&)>& each)
{
    return queryRowsOn(connection(), sql, values, each);
}

DBReadConnection::DBReadConnection()
{
    if (ReadSnapshot* snapshot = ReadSnapshot::held()) {
        m_db = snapshot->lendOne();
        m_joined = true;
        return;
    }
    ReadSnapshot::noteTaken(1);
    const QString file = fileToRead();
    std::vector<sqlite3*> kept;
    m_generation = takeIdle(1, kept);
    if (!kept.empty()) {
        m_db = kept.front();
        SqliteSupport::setBusyTimeout(m_db, s_busyTimeoutMs);
    } else {
        m_db = SqliteSupport::openConnection(file, s_dbPassword, true, false, s_busyTimeoutMs);
    }
}

std::vector<std::unique_ptr<DBReadConnection>> DBReadConnection::take(int count)
{
    if (ReadSnapshot* snapshot = ReadSnapshot::held()) {
        std::vector<std::unique_ptr<DBReadConnection>> lent;
        for (sqlite3* db : snapshot->lend(count))
            lent.push_back(std::unique_ptr<DBReadConnection>(new DBReadConnection(db, 0, true)));
        return lent;
    }
    ReadSnapshot::noteTaken(count);
    return takeKept(count);
}

std::vector<std::unique_ptr<DBReadConnection>> DBReadConnection::takeKept(int count)
{
    const QString path = fileToRead();
    std::vector<std::unique_ptr<DBReadConnection>> taken;
    taken.reserve(size_t(std::max(count, 0)));
    std::vector<sqlite3*> kept;
    kept.reserve(size_t(std::max(count, 0)));
    const quint64 generation = takeIdle(count, kept);
    // Each connection gets its owner, or is closed (room in `taken` was made above).
    const auto own = [&taken, generation](sqlite3* db) {
        try {
            taken.push_back(std::unique_ptr<DBReadConnection>(new DBReadConnection(db, generation)));
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
    };
    for (sqlite3* db : kept)
        own(db);
    for (const auto& c : taken)
        SqliteSupport::setBusyTimeout(c->m_db, s_busyTimeoutMs);
    const int missing = count - int(taken.size());
    if (missing <= 0)
        return taken;
    const QString password = s_dbPassword;
    const int busyTimeoutMs = s_busyTimeoutMs;
    std::vector<sqlite3*> opened(size_t(missing), nullptr);
    std::exception_ptr failure;
    try {
        // One open on the calling thread, the others beside it.
        WorkerThreads::instance().run(
            missing - 1,
            [&](int i) { opened[size_t(i) + 1] = SqliteSupport::openConnection(path, password, true, false, busyTimeoutMs); },
            [&] { opened[0] = SqliteSupport::openConnection(path, password, true, false, busyTimeoutMs); });
    } catch (...) {
        failure = std::current_exception();
    }
    for (sqlite3* db : opened) {
        if (db)
            own(db);
    }
    if (failure)
        std::rethrow_exception(failure);
    return taken;
}

DBReadConnection::~DBReadConnection()
{
    if (m_joined) {
        if (ReadSnapshot* snapshot = ReadSnapshot::held())
            snapshot->giveBack(m_db);
        return;
    }
    ReadPool& pool = readPool();
    {
        const std::lock_guard lock(pool.mutex);
        if (m_generation == pool.generation) {
            // Its page cache goes: the next run finds the file changed, as a rule.
            sqlite3_db_release_memory(m_db);
            pool.idle.push_back(m_db);
            return;
        }
    }
    sqlite3_close(m_db);
}

int DBReadConnection::queryRows(const QString& sql, const QVariantList& values, const std::function<void(const QueryRow&)>& each)
{
    std::optional<ReadSnapshot::Use> use;
    if (m_joined)
        use.emplace(m_db);
    return queryRowsOn(m_db, sql, values, each);
}

void ShowDBQueryFailure(const AppError& error)
{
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
    return value.isNull() ? QVariant(QString()) : value;
}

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
    // The user's own choice: said as it is.
    if (error.number() == DBError::kCancelled) {
        showBox(error.description(), g_sAppTitle, MsgIcon::Information);
        return;
    }
    const bool readOnlyWrite = g_bDBReadOnly && error.number() == DBError::kFail;
    showBox(readOnlyWrite ? QStringLiteral("읽기전용으로 DB가 열렸기 때문에 쓰기를 할 수 없습니다.") : errorText(error),
            g_sAppTitle, MsgIcon::None);
}

qint32 DBGetCount(const QString& table, const QString& condition, const QVariantList& values)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table;
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    return qint32(DBGetValue(sql, values).toLongLong());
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
    return qint32(sqlite3_last_insert_rowid(connection()));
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

sqlite3* DBNativeHandle()
{
    return s_db;
}

DBCommitMark DBCommitMarkNow()
{
    DBCommitMark mark;
    mark.othersCommits = DBGetValue(QStringLiteral("PRAGMA data_version")).toLongLong();
    mark.ownChanges = sqlite3_total_changes64(connection());
    return mark;
}

void SetDBBusyTimeout(int milliseconds)
{
    s_busyTimeoutMs = milliseconds;
    if (s_db)
        SqliteSupport::setBusyTimeout(s_db, milliseconds);
}

int DBBusyTimeout()
{
    return s_busyTimeoutMs;
}

void SetDBConnectTimeout(int milliseconds)
{
    s_connectTimeoutMs = milliseconds;
}

int DBConnectTimeout()
{
    return s_connectTimeoutMs;
}

void DBBackupTo(const QString& targetFile)
{
    BackupCopy::copyDatabaseFile(fileToRead(), s_dbPassword, g_bDBReadOnly, targetFile);
}
