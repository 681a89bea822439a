#include "db/DBTransaction.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "core/AppError.h"
#include "core/WaitNotice.h"
#include "db/DBConnectionState.h"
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
/// How often a save that waits in the engine for the write lock looks whether a save whose turn is over
/// asks reports to give way.
constexpr std::chrono::milliseconds kLookMeanwhile{40};
/// How long one try of a patient commit waits in the engine for the readers it found: a commit that keeps
/// new readers out meanwhile looks at the readers it waits for again as often, well within the time in
/// which a mark's looks must follow each other for it to be seen standing (MarkRuns::kLeastMove).
constexpr int kCommitTryMs = 40;
/// How long a commit that kept other PCs' new readers out for a stretch (SaveWait::keepReadersOutMs) while
/// the reads it waits for went on lets them in before it tries again: the reports of this build begin no run
/// while the save waits, so only short reads come in meanwhile.
constexpr std::chrono::milliseconds kLetReadersIn{150};
/// A commit that only asks the engine whether another PC's read holds the file (one whose mark is new or
/// stands, over a share that names this PC's own locks) waits this long in the engine (past the moment's read
/// lock of a save that begins), keeping new readers out no longer, and asks again so much later once refused.
constexpr int kProbeMs = 20;
constexpr std::chrono::milliseconds kProbeAgain{100};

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
        // A report of this PC that reads meanwhile (its run spoilt by this save, and made again after it)
        // holds no other PC's save up: this one may have to wait for such a save.
        m_ownSave.emplace(db);
        // From its start to its end: a report of another PC about to begin lets it commit first.
        if (waitNotice()) {
            m_saving.emplace(db, LongReads::Mark::SaveWaits);
            m_askedWhenBegun = LongReads::othersHurry(db);
            // A transaction of a clerk's save whose turn is over lets no report read first again.
            if (SaveWait::turnOver())
                endTurn(db);
        }
        SaveWait::untilDone(db, SaveWait::Waiter{WaitCause::Waiter::Save, m_since}, [this, db](SaveWait::Try& attempt) {
            // Saves that wait for the write lock after their turn is over take it first: a save whose turn
            // goes on lets them, and one that waited together with them has had its turn with theirs.
            if (attempt.patient && !m_turnOver && turnEnds(db, attempt.waitedMs, !m_askedWhenBegun) == Turn::OthersFirst) {
                attempt.other = WaitCause::Other::Save;
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min(attempt.ms, kLookAgainMs)));
                return false;
            }
            const SaveWait::BusyFor busy(db, attempt.ms);
            // A save whose turn ends while this one waits in the engine for the write lock has it for a
            // moment only: it is looked for at the pauses of the wait as well.
            auto lastLook = SaveWait::Clock::now();
            const auto lookMeanwhile = [this, db, &lastLook, patient = attempt.patient] {
                const auto now = SaveWait::Clock::now();
                if (!patient || m_turnOver || m_askedWhenBegun || now - lastLook < kLookMeanwhile)
                    return;
                lastLook = now;
                if (LongReads::othersHurry(db))
                    endTurn(db);
            };
            const WriterTurns::WaitForWriteLock turn(db, attempt.ms, lookMeanwhile);
            const LongReads::TriesForTheWriteLock trying;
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
                if (attempt.patient && m_probing) {
                    // A try that only asks the engine: refused, it keeps no reader out meanwhile.
                    try {
                        const SaveWait::BusyFor once(db, kProbeMs);
                        SqliteSupport::exec(db, QStringLiteral("COMMIT"));
                    } catch (const AppError& error) {
                        if (error.number() == DBError::kLocked && EngineFiles::keepsReadersOut(db)) {
                            EngineFiles::letReadersIn(db);
                            m_letInUntil = SaveWait::Clock::now() + kProbeAgain;
                        }
                        throw;
                    }
                    return true;
                }
                const SaveWait::BusyFor busy(db, attempt.patient ? std::min(attempt.ms, kCommitTryMs) : attempt.ms);
                SqliteSupport::exec(db, QStringLiteral("COMMIT"));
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
    m_askingGiveWay.reset();
    m_hurrying.reset();
    m_saving.reset();
    m_ownSave.reset();
}

void DBTransaction::endTurn(sqlite3* db)
{
    if (m_turnOver)
        return;
    m_turnOver = true;
    SaveWait::noteTurnOver();
    if (m_saving)
        m_hurrying.emplace(db, LongReads::Request::Hurry);
}

DBTransaction::Turn DBTransaction::turnEnds(sqlite3* db, qint64 waitedMs, bool together)
{
    if (m_turnOver)
        return Turn::Over;
    if (waitedMs >= SaveWait::turnEndMs()) {
        endTurn(db);
        return Turn::Over;
    }
    if (!LongReads::othersHurry(db))
        return Turn::GoesOn;
    if (!together)
        return Turn::OthersFirst;
    endTurn(db);
    return Turn::Over;
}

bool DBTransaction::readyToCommit(sqlite3* db, SaveWait::Try& attempt)
{
    const SaveWait::Clock::time_point now = SaveWait::Clock::now();
    if (now < m_letInUntil) {
        attempt.other = WaitCause::Other::Read;
        return false;
    }
    // The write lock is this save's: a save of another PC whose turn is over waits for it. Once this one's
    // turn is over, it commits: the reports of other PCs give way.
    if (turnEnds(db, attempt.waitedMs, true) == Turn::Over && m_saving && !m_askingGiveWay)
        m_askingGiveWay.emplace(db, LongReads::Request::GiveWay);
    const LongReads::OthersReports reports = LongReads::othersReports(db);
    const LongReads::OthersReports reads = LongReads::othersReads(db);
    if (EngineFiles::keepsReadersOut(db)) {
        // An earlier try found readers, and the engine keeps every new reader out until they are gone. The
        // commit waits so for the reads it chose to wait for (every one of them went on); one of them whose
        // mark now stands (its PC frozen, or slow, in the middle of its read) would keep the other PCs out for
        // as long as it stands: the lock that keeps them out is let go, and the commit waits for that read as
        // for any that may not end. A mark that came after is no such reader: the readers it stands for were
        // kept out, and wait below the commit.
        const auto standsOf = [](const std::vector<long long>& waitedFor, const LongReads::OthersReports& seen) {
            return std::any_of(waitedFor.begin(), waitedFor.end(), [&](long long run) {
                return std::find(seen.standingRuns.begin(), seen.standingRuns.end(), run) != seen.standingRuns.end();
            });
        };
        const bool oneStands = standsOf(m_reportsWaitedFor, reports) || standsOf(m_readsWaitedFor, reads);
        // During the save's turn it keeps no one out: a try that met a read it did not see (one that began
        // after its look, or of which no mark tells) lets the others in again at once. Once its turn is over,
        // the reads under way end (reports of this build give way) and the others are kept out meanwhile, for
        // what is left of the save's time at first (a stretch at least); reads that go on past it (a report of
        // an earlier build whose reads crawl, a read that does not end) keep the others out no longer than a
        // stretch at a time.
        if (!m_keptOutSince)
            m_keptOutSince = now;
        const int restOfTime = std::max(SaveWait::yieldMs() - SaveWait::turnEndMs(), SaveWait::keepReadersOutMs());
        const auto stretch = std::chrono::milliseconds(m_stretchesKeptOut == 0 ? restOfTime : SaveWait::keepReadersOutMs());
        const bool longEnough = !m_turnOver || now - *m_keptOutSince >= stretch;
        if ((!oneStands && !longEnough) || !EngineFiles::letReadersIn(db))
            return true;
        m_keptOutSince.reset();
        if (m_turnOver)
            ++m_stretchesKeptOut;
        if (!oneStands)
            m_letInUntil = now + kLetReadersIn;
        attempt.other = WaitCause::Other::Read;
        return false;
    }
    m_keptOutSince.reset();
    const ByteLocks::Others another = LongReads::readLockOfAnother(db, reads);
    if (const std::optional<WaitCause::Other> other = reasonToWait(reports, reads, another, m_turnOver)) {
        attempt.other = *other;
        return false;
    }
    m_reportsWaitedFor = reports.workingRuns;
    m_readsWaitedFor = reads.workingRuns;
    // Over a share that names this PC's own locks, a read of another PC whose mark is new or stands may hold
    // the read lock or not (its PC frozen in a read, or just after one): only the engine tells, by a try that
    // keeps no reader out.
    m_probing = another == ByteLocks::Others::NotKnown && (reads.undecided || reads.standing);
    return true;
}

std::optional<WaitCause::Other> DBTransaction::reasonToWait(const LongReads::OthersReports& reports,
                                                            const LongReads::OthersReports& reads, ByteLocks::Others another,
                                                            bool turnOver)
{
    // The engine's commit first takes the lock that lets no new reader in, and then waits for the readers
    // there are. During its turn the save lets the other PCs read first: their reports, and their plain
    // reads. Once its turn is over it asks the reports to give way and commits, waiting with that lock for
    // the reads under way where every one of them is seen to go on (their marks move): a report's reads end
    // (one of this build gives way at once), and so do plain reads. A read that may not end (its PC frozen in
    // it, a report's or a read's mark not yet seen to move, a report of an earlier build, a read of which no
    // mark is to be seen: of another program, or of an earlier build) would keep every other PC's reads out
    // for as long as it stands: the commit waits for it without that lock. Where no read of another PC can
    // be known (a share whose system names this PC's own read lock, which the save holds, as another's, and
    // no process of this build says that it reads), the commit waits for the readers there are in the
    // engine, as it did before it looked: it never waits for a read that may be its own.
    if (!turnOver && reports.any())
        return WaitCause::Other::Report;
    const bool seenToGoOn = (reports.working || reads.working) && !reports.undecided && !reports.standing
                            && !reports.marksTheFirstByte && !reads.undecided && !reads.standing;
    if ((!turnOver || !seenToGoOn) && another == ByteLocks::Others::Hold)
        return WaitCause::Other::Read;
    return std::nullopt;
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
        throw AppError(DBError::kFail, QStringLiteral("자료 파일과의 연결이 끝나지 않은 작업에 묶여 다시 열었으나 열리지 "
                                                      "않았습니다. 아무것도 저장하지 않았습니다.\r\n프로그램을 닫고 다시 "
                                                      "시작한 뒤 다시 저장하십시오."));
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
                    text);
}
