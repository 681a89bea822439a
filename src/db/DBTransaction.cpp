#include "db/DBTransaction.h"

#include <sqlite3.h>

#include <vector>

#include "core/AppError.h"
#include "core/WaitNotice.h"
#include "db/DBConnectionState.h"
#include "db/DBErrors.h"
#include "db/LongReads.h"
#include "db/ReadSnapshot.h"
#include "db/SaveWait.h"
#include "db/SharingMark.h"
#include "db/SqliteSupport.h"
#include "db/WriterTurns.h"
#include "db/modMDB_Func.h"

namespace {

sqlite3* openConnection()
{
    sqlite3* db = DBNativeHandle();
    if (!db)
        throw AppError(DBError::kNoConnection, QStringLiteral("Object variable or With block variable not set"));
    return db;
}

int s_savepointCounter = 0;

std::vector<void (*)()>& schemaMends()
{
    static std::vector<void (*)()> mends;
    return mends;
}

/// The schema the mends last looked at: its connection and version.
sqlite3* s_mendedDb = nullptr;
int s_mendedVersion = -1;

/// The schema version of db's main database; -1 where the engine does not say.
int schemaVersion(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA main.schema_version", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return version;
}

/// Runs the mends when the schema changed since they last looked. In the save's transaction: what they make
/// is in the file with the save, and undone with it.
void mendSchema(sqlite3* db)
{
    if (schemaMends().empty())
        return;
    const int version = schemaVersion(db);
    if (version < 0 || (db == s_mendedDb && version == s_mendedVersion))
        return;
    for (void (*mend)() : schemaMends())
        mend();
    s_mendedDb = db;
    s_mendedVersion = schemaVersion(db);
}

}  // namespace

DBTransaction::DBTransaction() : DBTransaction(SchemaMends::Run)
{
}

DBTransaction::DBTransaction(SchemaMends mends)
{
    sqlite3* db = openConnection();
    SaveWait::refuseWhileWaiting();
    if (g_bDBReadOnly)
        throw AppError(DBError::kFail, QStringLiteral("attempt to write a readonly database"));
    // A save never becomes part of the read transactions of a report's last run on this PC (it would be
    // in the file only once they end, and lost when the run fails): they are let go first, and the run,
    // spoilt, is made again after the save. The save does not wait for the run, which waits below it.
    if (!sqlite3_get_autocommit(db))
        ReadSnapshot::letGoForSave();
    // Nor does it become part of any other transaction that no save of the program opened (a read left
    // open, one whose end the engine refused): that one is ended first, with the connection if need be.
    if (!sqlite3_get_autocommit(db) && SqliteSupport::openTransactionScopes(db) == 0)
        db = endTransactionOfNoSave(db);
    // Inside a scope whose transaction the engine has ended, the statement below is refused: a new
    // BEGIN would start a transaction of its own under the caller's scope.
    if (sqlite3_get_autocommit(db)) {
        SaveWait::untilDone(SaveWait::Waiter{WaitCause::Waiter::Save, m_since}, [db](SaveWait::Try& attempt) {
            const SaveWait::BusyFor busy(db, attempt.ms);
            const WriterTurns::WaitForWriteLock turn(db, attempt.ms);
            SqliteSupport::exec(db, QStringLiteral("BEGIN IMMEDIATE"));
            return true;
        });
        // A file that a newer build marked since this program started takes no save of it.
        try {
            SharingMark::refuseNewer(db);
        } catch (const AppError&) {
            SqliteSupport::exec(db, QStringLiteral("ROLLBACK"));
            throw;
        }
    } else {
        m_savepoint = QStringLiteral("equip_sp%1").arg(++s_savepointCounter);
        SqliteSupport::exec(db, QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
    m_db = db;
    SqliteSupport::openTransactionScope(db);
    m_scopeOpen = true;
    m_active = true;
    if (m_savepoint.isEmpty() && mends == SchemaMends::Run)
        mendSchema(db);
}

void DBTransaction::addSchemaMend(void (*mend)())
{
    schemaMends().push_back(mend);
}

DBTransaction::~DBTransaction()
{
    rollback();
    closeScope();
}

void DBTransaction::closeScope()
{
    // On the program's connection as it is now: one opened again since (rollback) took the scopes over.
    if (m_scopeOpen)
        SqliteSupport::closeTransactionScope(DBNativeHandle());
    m_scopeOpen = false;
}

void DBTransaction::commit()
{
    if (!m_active)
        throw AppError(DBError::kFail, QStringLiteral("The transaction is not active."));
    sqlite3* db = openConnection();
    try {
        // Refused when the engine has rolled everything back after a failed write: nothing of the
        // scope is in the file, and the commit must not say otherwise. A commit waits for other PCs'
        // readers: a commit that finds them is tried again as it is.
        if (m_savepoint.isEmpty()) {
            SaveWait::untilDone(SaveWait::Waiter{WaitCause::Waiter::Save, m_since}, [db](SaveWait::Try& attempt) {
                const SaveWait::BusyFor busy(db, attempt.ms);
                try {
                    SqliteSupport::exec(db, QStringLiteral("COMMIT"));
                } catch (const AppError& error) {
                    // Refused, it waits for other PCs' reads to end; a report of an earlier build reads for as
                    // long as it runs, and the clerk is told so.
                    if (error.number() == DBError::kLocked)
                        attempt.other =
                            LongReads::earlierBuildsReportReads(db) ? WaitCause::Other::Report : WaitCause::Other::Read;
                    throw;
                }
                return true;
            });
        } else {
            SqliteSupport::exec(db, QStringLiteral("RELEASE ") + m_savepoint);
        }
    } catch (const AppError& error) {
        const bool ended = undo();
        // Stopped by the user or kept out past the time: the save was undone as it is, and says so.
        if (ended && (error.number() == DBError::kCancelled || error.number() == DBError::kLocked))
            throw;
        throw notSaved(error, ended);
    }
    m_active = false;
    closeScope();
}

void DBTransaction::rollback()
{
    undo();
}

bool DBTransaction::undo()
{
    if (!m_active)
        return true;
    m_active = false;
    sqlite3* db = DBNativeHandle();
    // The engine rolled everything back already; statements stay refused until the scope ends.
    if (db && SqliteSupport::transactionEndedByEngine(db))
        return true;
    closeScope();
    if (!db || db != m_db)
        return true;
    try {
        if (m_savepoint.isEmpty()) {
            if (!sqlite3_get_autocommit(db))
                SqliteSupport::exec(db, QStringLiteral("ROLLBACK"));
            if (sqlite3_get_autocommit(db))
                return true;
        } else {
            SqliteSupport::exec(db, QStringLiteral("ROLLBACK TO ") + m_savepoint);
            SqliteSupport::exec(db, QStringLiteral("RELEASE ") + m_savepoint);
            return true;
        }
    } catch (const AppError&) {
        // Refused: below.
    }
    // A savepoint that cannot be undone spoils the whole transaction: it is rolled back, and the scopes
    // around it, which find the engine out of the transaction, refuse every further statement and their
    // commit. A transaction whose end the engine refuses would stay open, and every later save of the
    // program would be written into it and never reach the file: the connection is closed (the engine
    // undoes what it did not commit) and opened again.
    if (!m_savepoint.isEmpty() && !sqlite3_get_autocommit(db)) {
        try {
            SqliteSupport::exec(db, QStringLiteral("ROLLBACK"));
        } catch (const AppError&) {
        }
    }
    if (!sqlite3_get_autocommit(db))
        DBConnectionState::reopen();
    return false;
}

sqlite3* DBTransaction::endTransactionOfNoSave(sqlite3* db)
{
    try {
        SqliteSupport::exec(db, QStringLiteral("ROLLBACK"));
    } catch (const AppError&) {
        // Refused: below.
    }
    if (sqlite3_get_autocommit(db))
        return db;
    if (!DBConnectionState::reopen())
        throw AppError(DBError::kFail,
                       QStringLiteral("자료 파일과의 연결이 끝나지 않은 작업에 묶여 다시 열었으나 열리지 "
                                      "않았습니다. 아무것도 저장하지 않았습니다.\r\n프로그램을 닫고 다시 "
                                      "시작한 뒤 다시 저장하십시오."),
                       AppError::Words::Own);
    return openConnection();
}

AppError DBTransaction::notSaved(const AppError& error, bool ended)
{
    QString text = QStringLiteral("저장을 마치지 못했습니다. 아무것도 저장하지 않았습니다.");
    if (!ended)
        text += QStringLiteral(" (저장을 끝내지도 되돌리지도 못해 자료 파일과의 연결을 닫고 다시 열었습니다.)");
    text += QStringLiteral("\r\n입력한 내용은 화면에 그대로 있으니 다시 저장하십시오.");
    if (!error.description().isEmpty())
        text += QStringLiteral("\r\n(") + error.description() + QLatin1Char(')');
    return AppError(error.number() == DBError::kCancelled || error.number() == DBError::kLocked ? DBError::kFail : error.number(),
                    text, AppError::Words::Own);
}
