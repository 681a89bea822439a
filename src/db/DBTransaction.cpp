#include "db/DBTransaction.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "core/AppError.h"
#include "core/WaitNotice.h"
#include "db/DBErrors.h"
#include "db/EngineFiles.h"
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

/// How often a save that lets another PC's long read go looks whether it is over.
constexpr int kLookAgainMs = 20;
/// How long one try of a patient commit waits in the engine for the readers it found: a commit that keeps
/// new readers out meanwhile looks at the readers it waits for again as often, well within the time in
/// which a mark's looks must follow each other for it to be seen standing (MarkRuns::kLeastMove).
constexpr int kCommitTryMs = 40;
/// The longest a commit keeps other PCs' new readers out in one stretch while the working reports it waits
/// for read on (a report whose reads crawl, on a loaded PC or a slow share, works all the same), and how long
/// it lets them in then before it tries again: the other PCs' reads wait about a second at most, and the
/// reports of this build begin no run while the save waits, so only short reads come in meanwhile.
constexpr std::chrono::milliseconds kKeepReadersOut{1000};
constexpr std::chrono::milliseconds kLetReadersIn{150};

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
    // Inside a scope whose transaction the engine has ended, the statement below is refused: a new
    // BEGIN would start a transaction of its own under the caller's scope.
    if (sqlite3_get_autocommit(db)) {
        // A report of this PC that reads meanwhile (its run spoilt by this save, and made again after it)
        // holds no other PC's save up: this one may have to wait for such a save.
        m_ownSave.emplace(db);
        // From its start to its end: a report of another PC about to begin lets it commit first.
        if (waitNotice())
            m_saving.emplace(db, LongReads::Mark::SaveWaits);
        SaveWait::untilDone(db, SaveWait::Waiter{WaitCause::Waiter::Save, m_since}, [db](SaveWait::Try& attempt) {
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
    if (m_scopeOpen)
        SqliteSupport::closeTransactionScope(m_db);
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
        // readers (a commit that finds them is tried again as it is); a save that waits patiently asks
        // for the lock only once no other PC's report reads, so that other PCs' reads go on meanwhile
        // and the report's run is not spoilt (LongReads), or once it has let them read as long as it
        // may, and never while a read of another PC that does not work on holds the file.
        if (m_savepoint.isEmpty()) {
            SaveWait::untilDone(db, SaveWait::Waiter{WaitCause::Waiter::Save, m_since}, [this, db](SaveWait::Try& attempt) {
                if (attempt.patient && !readyToCommit(db, attempt)) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(attempt.ms, kLookAgainMs)));
                    return false;
                }
                // A commit that is refused now waits for other PCs' reads to end.
                attempt.other = WaitCause::Other::Read;
                const SaveWait::BusyFor busy(db, attempt.patient ? std::min(attempt.ms, kCommitTryMs) : attempt.ms);
                SqliteSupport::exec(db, QStringLiteral("COMMIT"));
                return true;
            });
        } else {
            SqliteSupport::exec(db, QStringLiteral("RELEASE ") + m_savepoint);
        }
    } catch (const AppError&) {
        rollback();
        throw;
    }
    m_active = false;
    closeScope();
    m_saving.reset();
    m_ownSave.reset();
}

bool DBTransaction::readyToCommit(sqlite3* db, SaveWait::Try& attempt)
{
    const SaveWait::Clock::time_point now = SaveWait::Clock::now();
    if (now < m_letInUntil) {
        attempt.other = WaitCause::Other::Read;
        return false;
    }
    const LongReads::OthersReports reports = LongReads::othersReports(db);
    if (EngineFiles::keepsReadersOut(db)) {
        // An earlier try found readers, and the engine keeps every new reader out until they are gone. The
        // commit waits so for the reports whose reads it chose to wait for (every one of them worked); one
        // of them whose mark now stands (its PC frozen, or slow, in the middle of its read) would keep the
        // other PCs out for as long as it stands: the lock that keeps them out is let go, and the commit
        // waits for that read as for any that may not end. A mark that came after is no such reader: the
        // readers it stands for were kept out, and wait below the commit.
        const bool oneStands = std::any_of(m_readersWaitedFor.begin(), m_readersWaitedFor.end(), [&](long long run) {
            return std::find(reports.standingRuns.begin(), reports.standingRuns.end(), run) != reports.standingRuns.end();
        });
        // Reports that work on but read slowly keep the others out no longer than a stretch at a time.
        if (!m_keptOutSince)
            m_keptOutSince = now;
        const bool longEnough = now - *m_keptOutSince >= kKeepReadersOut;
        if ((!oneStands && !longEnough) || !EngineFiles::letReadersIn(db))
            return true;
        m_keptOutSince.reset();
        if (!oneStands)
            m_letInUntil = now + kLetReadersIn;
        attempt.other = WaitCause::Other::Read;
        return false;
    }
    m_keptOutSince.reset();
    if (const std::optional<WaitCause::Other> other = reasonToWait(db, reports, attempt.waitedMs)) {
        attempt.other = *other;
        return false;
    }
    m_readersWaitedFor = reports.workingRuns;
    return true;
}

std::optional<WaitCause::Other> DBTransaction::reasonToWait(sqlite3* db, const LongReads::OthersReports& reports, qint64 waitedMs)
{
    // The engine's commit first takes the lock that lets no new reader in, and then waits for the readers
    // there are. A working report's reads end: once the save has let it read as long as it may, the
    // commit waits for them, where every report seen works. A read that may not end (a report's PC frozen
    // in it, or slow, a read of no report, a report of an earlier build) would keep every other PC's reads
    // out for as long as it stands: the commit waits for it without that lock. Where no read of another
    // PC can be known (a share whose system names this PC's own read lock, which the save holds, as
    // another's, and no process of this build says that it reads), the commit waits for the readers there
    // are in the engine, as it did before it looked: it never waits for a read that may be its own.
    if (waitedMs < SaveWait::yieldMs() && reports.any())
        return WaitCause::Other::Report;
    const bool readsEnd = reports.working && !reports.undecided && !reports.standing;
    if (!readsEnd && LongReads::readLockOfAnother(db) == ByteLocks::Others::Hold)
        return WaitCause::Other::Read;
    return std::nullopt;
}

void DBTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    sqlite3* db = DBNativeHandle();
    // The engine rolled everything back already; statements stay refused until the scope ends.
    if (db && SqliteSupport::transactionEndedByEngine(db))
        return;
    closeScope();
    if (!db)
        return;
    try {
        if (m_savepoint.isEmpty()) {
            if (!sqlite3_get_autocommit(db))
                SqliteSupport::exec(db, QStringLiteral("ROLLBACK"));
        } else {
            SqliteSupport::exec(db, QStringLiteral("ROLLBACK TO ") + m_savepoint);
            SqliteSupport::exec(db, QStringLiteral("RELEASE ") + m_savepoint);
        }
    } catch (const AppError&) {
        // Nothing more can be done here; the engine ends the transaction when the connection closes.
    }
}
