#include "db/modMDB_Func.h"

#include <sqlite3.h>

#include "core/AppState.h"
#include "core/MessageService.h"
#include "db/BackupCopy.h"
#include "db/DBConnectionState.h"
#include "db/DBErrors.h"
#include "db/DBPasswordConfig.h"
#include "db/ReadSnapshot.h"
#include "db/SaveWait.h"
#include "db/SideFileTexts.h"
#include "db/SqliteSupport.h"
#include "db/WriterTurns.h"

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
/// Counts the openings of the program's connection: the commit counts of a mark start again with each.
quint64 s_openings = 0;
/// Set while the connection is opened anew (DBConnectionState::reopen), rather than at the program's start.
bool s_reopening = false;

}  // namespace

namespace DBConnectionState {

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

const QString& password()
{
    return s_dbPassword;
}

int busyTimeoutMs()
{
    return s_busyTimeoutMs;
}

QString fileToRead()
{
    sqlite3* db = connection();
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        throw AppError(DBError::kFail, QStringLiteral("The open database has no file to read from."));
    // A connection opened by the name would read another file than the program's (one put in its place, which
    // may lack what this program made in it).
    if (SqliteSupport::fileReplaced(db))
        throw SqliteSupport::replacedFileRead(QString::fromUtf8(file));
    return QString::fromUtf8(file);
}

}  // namespace DBConnectionState

using DBConnectionState::closeReadConnections;
using DBConnectionState::connection;
using DBConnectionState::showBox;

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
        // Opening waits for other PCs' locks as long as the connection time-out allows, or, where the wait is
        // shown, as a read waits (the user may stop it, and the start with it); the statements afterwards wait
        // the shorter busy time-out.
        const SaveWait::Clock::time_point since = SaveWait::Clock::now();
        const SaveWait::Opening which = s_reopening ? SaveWait::Opening::Again : SaveWait::Opening::Start;
        sqlite3* db = SqliteSupport::openConnection(
            databaseFile, password, readOnly, false, s_connectTimeoutMs, {},
            [since, which](sqlite3* opening) { SaveWait::untilOpened(opening, since, s_connectTimeoutMs, which); });
        try {
            SqliteSupport::Statement probe(
                db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'options' COLLATE NOCASE"),
                {});
            if (!probe.step() || probe.value(0).toLongLong() == 0)
                throw AppError(DBError::kUnrecognizedFormat,
                               SideFileTexts::notThisProgramsDatabase(
                                   databaseFile, QStringLiteral("자료 파일이지만 이 프로그램의 표(options)가 없습니다.")),
                               AppError::Words::Own);
        } catch (const AppError& error) {
            sqlite3_close(db);
            if (error.number() == DBError::kLocked)
                throw SqliteSupport::lockedAtStart(databaseFile, s_connectTimeoutMs);
            throw;
        } catch (...) {
            sqlite3_close(db);
            throw;
        }
        SqliteSupport::setBusyTimeout(db, s_busyTimeoutMs);
        // The program's connection runs the same few statements again and again.
        SqliteSupport::keepStatements(db);
        if (!readOnly)
            WriterTurns::attach(db, databaseFile);
        SaveWait::attach(db);
        s_db = db;
        ++s_openings;
        s_dbPassword = password;
        s_failedObject = false;
        return true;
    } catch (const AppError& error) {
        s_failedObject = true;
        // What the program tells in its own words names the file and what to do: the engine's number adds
        // nothing the clerk can use there.
        const QString told = error.inOwnWords() ? error.description()
                                                : QString::number(error.number()) + QStringLiteral(" : ") + error.description();
        showBox(QStringLiteral("DB 연결 실패\r\n") + told, QStringLiteral("오류"), MsgIcon::Warning);
        return false;
    }
}

bool DBConnectionState::reopen()
{
    if (!s_db)
        return false;
    const char* const name = sqlite3_db_filename(s_db, "main");
    const QString file = name ? QString::fromUtf8(name) : QString();
    const QString password = s_dbPassword;
    closeReadConnections();
    // The kept statements go with the connection; one that cannot close now (a statement of a caller still
    // open) is closed by the engine once the last of them is finalized, its transaction undone then.
    // The save scopes open on it go on on the new one, where they refuse every statement until they end:
    // their transaction is gone, and nothing of them may be written outside it.
    const int scopes = SqliteSupport::openTransactionScopes(s_db);
    if (SqliteSupport::closeConnection(s_db) != SQLITE_OK)
        sqlite3_close_v2(s_db);
    s_db = nullptr;
    s_reopening = true;
    const bool opened = !file.isEmpty() && DBConnect(file, password, g_bDBReadOnly, g_bSQLLog);
    s_reopening = false;
    if (!opened)
        return false;
    for (int i = 0; i < scopes; ++i)
        SqliteSupport::openTransactionScope(s_db);
    return true;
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
        ShowProcedureError(error, QStringLiteral(") in procedure DBTerminate of Module modMDB_Func"));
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

sqlite3* DBNativeHandle()
{
    return s_db;
}

DBCommitMark DBCommitMarkNow()
{
    DBCommitMark mark;
    mark.othersCommits = DBGetValue(QStringLiteral("PRAGMA data_version")).toLongLong();
    mark.ownChanges = sqlite3_total_changes64(connection());
    mark.opening = s_openings;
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
    BackupCopy::copyDatabaseFile(DBConnectionState::fileToRead(), s_dbPassword, g_bDBReadOnly, targetFile);
}
