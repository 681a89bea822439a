// A save that meets another PC's lock in the program (its window installed as the wait notice): it waits
// for as long as the other PC needs, past the busy time-out, tells the notice how long it has waited, and
// goes through; or the user stops it, and nothing of it is stored. A commit that waits keeps what it is
// to commit, and does not keep other PCs' readers out while another PC's report reads. Without a notice a
// save waits the busy time-out and is refused, as before.
#include <poll.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "core/WaitNotice.h"
#include "db/DBErrors.h"
#include "db/LongReads.h"
#include "db/DBTransaction.h"
#include "db/SaveWait.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"
#include "support/LockAnswers.h"
#include "support/LockingProcess.h"
#include "support/ReportingProcess.h"
#include "support/SavingProcess.h"

namespace {

/// A notice that records the waits it is told of and answers as the test says.
class ScriptedNotice final : public WaitNotice {
public:
    /// Called with how long the save has waited; its answer goes back to the save.
    std::function<bool(qint64 waitedMs)> answer = [](qint64) { return true; };
    qint64 longest = -1;
    int overs = 0;
    /// What the wait was said to be for, each time it was told.
    std::vector<WaitCause> causes;
    bool waiting(qint64 waitedMs) override
    {
        longest = std::max(longest, waitedMs);
        return answer(waitedMs);
    }
    void waitingFor(const WaitCause& cause) override { causes.push_back(cause); }
    void over() override { ++overs; }
};

/// The time a save lets other PCs' reports read first, shortened for a test.
class YieldFor {
public:
    explicit YieldFor(int milliseconds) : m_before(SaveWait::yieldMs()) { SaveWait::setYieldMs(milliseconds); }
    ~YieldFor() { SaveWait::setYieldMs(m_before); }
    YieldFor(const YieldFor&) = delete;
    YieldFor& operator=(const YieldFor&) = delete;

private:
    int m_before;
};

/// The longest stretch for which a save whose time is up keeps new readers out, lengthened for a test.
class KeepReadersOutFor {
public:
    explicit KeepReadersOutFor(int milliseconds) : m_before(SaveWait::keepReadersOutMs())
    {
        SaveWait::setKeepReadersOutMs(milliseconds);
    }
    ~KeepReadersOutFor() { SaveWait::setKeepReadersOutMs(m_before); }
    KeepReadersOutFor(const KeepReadersOutFor&) = delete;
    KeepReadersOutFor& operator=(const KeepReadersOutFor&) = delete;

private:
    int m_before;
};

class SaveWaitTest : public DbFixture, public LockAnswers {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE saves (n INTEGER)"));
        // The fixture's busy time-out, 20 ms: every wait below outlasts it.
        m_previous = setWaitNotice(&m_notice);
    }
    void TearDown() override
    {
        setWaitNotice(m_previous);
        DbFixture::TearDown();
    }

    /// A save of one row; the failure's number, or 0 when saved.
    static long save()
    {
        try {
            DBTransaction transaction;
            DBExecute(QStringLiteral("INSERT INTO saves (n) VALUES (1)"), {}, DBExecOption::Raise | DBExecOption::NoMessage);
            transaction.commit();
            return 0;
        } catch (const AppError& error) {
            return error.number();
        }
    }
    qint64 saved() { return DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toLongLong(); }

    ScriptedNotice m_notice;
    WaitNotice* m_previous = nullptr;
};

/// What the other PC does while the save waits, and what it does to let go.
struct Holder {
    const char* name;
    const char* take;
    const char* letGo;
};
const Holder kHolders[] = {
    // Its save holds the write lock: this save waits to begin.
    {"another PC's save", "BEGIN IMMEDIATE", "ROLLBACK"},
    // Its report reads with the read lock held: this save begins, and waits to commit.
    {"another PC's report", "BEGIN; SELECT count(*) FROM saves", "COMMIT"},
};

TEST_P(SaveWaitTest, ASaveWaitsForAnotherPcPastTheBusyTimeOutAndGoesThrough)
{
    for (const Holder& holder : kHolders) {
        SCOPED_TRACE(holder.name);
        exec(QStringLiteral("DELETE FROM saves"));
        m_notice = ScriptedNotice();
        OtherPc other(dbPath());
        other.exec(holder.take);
        bool holding = true;
        // The other PC lets go once the save has waited ten times the busy time-out.
        m_notice.answer = [&](qint64 waitedMs) {
            if (holding && waitedMs >= 10 * DBBusyTimeout()) {
                other.exec(holder.letGo);
                holding = false;
            }
            return true;
        };
        EXPECT_EQ(0, save());
        if (holding)
            other.exec(holder.letGo);
        EXPECT_EQ(1, saved());
        EXPECT_GE(m_notice.longest, 10 * DBBusyTimeout());
        EXPECT_EQ(1, m_notice.overs);
    }
}

TEST_P(SaveWaitTest, ASaveThatTheUserStopsStoresNothing)
{
    for (const Holder& holder : kHolders) {
        SCOPED_TRACE(holder.name);
        m_notice = ScriptedNotice();
        OtherPc other(dbPath());
        other.exec(holder.take);
        m_notice.answer = [](qint64 waitedMs) { return waitedMs < 100; };
        EXPECT_EQ(DBError::kCancelled, save());
        other.exec(holder.letGo);
        EXPECT_EQ(0, saved());
        EXPECT_FALSE(DBInTransaction());
        EXPECT_EQ(1, m_notice.overs);
        // The next save goes through.
        EXPECT_EQ(0, save());
        exec(QStringLiteral("DELETE FROM saves"));
    }
}

/// What stands beside a save while no other PC reads: the other PCs' connection, started while this PC has
/// none (a forked process must not share it); null for none.
struct NoReadBeside {
    const char* name;
    std::function<std::shared_ptr<void>(const QString& database)> start;
};

// A save that no read of another PC holds up commits at once, without a wait to show, whatever this PC holds
// itself meanwhile (its own read lock, which the save holds from its start, and its own marks): over a share
// that names this PC's own locks as another's, a save would otherwise wait for its own read until the clerk
// stopped it, every save, every time.
TEST_P(SaveWaitTest, ASaveThatNoReadOfAnotherPcHoldsUpCommitsAtOnce)
{
    const NoReadBeside others[] = {
        {"no other PC", [](const QString&) -> std::shared_ptr<void> { return nullptr; }},
        {"another PC connected, reading nothing",
         [](const QString& database) -> std::shared_ptr<void> { return std::make_shared<OtherPc>(database); }},
        {"another PC whose save waits, reading nothing",
         [](const QString& database) -> std::shared_ptr<void> {
             auto saver = std::make_shared<WaitingSaverProcess>(database);
             return saver->waiting() ? saver : nullptr;
         }},
    };
    for (const NoReadBeside& other : others) {
        SCOPED_TRACE(other.name);
        DBTerminate();
        const std::shared_ptr<void> beside = other.start(dbPath());
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
        for (int n = 0; n < 3; ++n) {
            m_notice = ScriptedNotice();
            // A save held up stops after a while, rather than waiting for ever.
            m_notice.answer = [](qint64 waitedMs) { return waitedMs < 3000; };
            EXPECT_EQ(0, save());
            EXPECT_EQ(-1, m_notice.longest) << "the save waited for " << m_notice.longest << " ms";
        }
    }
    EXPECT_EQ(9, saved());
}

/// A report of another PC that reads, in a process of its own, until the object ends; null when it did
/// not begin.
struct ReadingReport {
    const char* name;
    std::function<std::shared_ptr<void>(const QString& database)> start;
};

// Another PC's report that reads says so, whether of this build or of the build before it (whose last run
// holds the read lock while it reads): a save that waits for it does not ask for the lock meanwhile
// (which would keep every new reader out), so that a third PC's plain reads go on; it commits once the
// report is done.
TEST_P(SaveWaitTest, ASaveThatWaitsForAnotherPcsReportLetsTheOtherPcsReadMeanwhile)
{
    const ReadingReport reports[] = {
        {"a report of this build",
         [](const QString& database) -> std::shared_ptr<void> {
             auto report = std::make_shared<ReportingProcess>(database, ReportingProcess::Meanwhile::Works);
             return report->reading() ? report : nullptr;
         }},
        {"a report of the build before, in its run that holds the read lock",
         [](const QString& database) -> std::shared_ptr<void> {
             auto report = std::make_shared<ProcessHoldingLocks>(
                 [file = database.toUtf8()] {
                     sqlite3* db = nullptr;
                     const int fd = ::open((file + "-readers").constData(), O_RDONLY);
                     return sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
                            && sqlite3_exec(db, "BEGIN; SELECT count(*) FROM saves", nullptr, nullptr, nullptr) == SQLITE_OK
                            && fd >= 0 && ProcessHoldingLocks::lockBytes(fd, F_RDLCK, 0, 1);
                 },
                 [] { ::pause(); });
             return report->locked() ? report : nullptr;
         }},
    };
    for (const ReadingReport& reading : reports) {
        SCOPED_TRACE(reading.name);
        exec(QStringLiteral("DELETE FROM saves"));
        // The other PC starts while this one has no connection: a forked process must not share it.
        DBTerminate();
        std::shared_ptr<void> report = reading.start(dbPath());
        ASSERT_TRUE(report) << "the report's PC did not begin to read";
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
        OtherPc third(dbPath());
        int reads = 0;
        int readsRefused = 0;
        m_notice = ScriptedNotice();
        m_notice.answer = [&](qint64 waitedMs) {
            ++reads;
            if (third.tryExec("SELECT count(*) FROM saves") != SQLITE_OK)
                ++readsRefused;
            if (report && waitedMs >= 10 * DBBusyTimeout())
                report.reset();
            return true;
        };
        EXPECT_EQ(0, save());
        EXPECT_EQ(1, saved());
        EXPECT_FALSE(report) << "the save did not wait for the report";
        EXPECT_GT(reads, 0);
        EXPECT_EQ(0, readsRefused) << "the waiting save kept the third PC's reads out";
        // The clerk is told that the save lets another PC's report read first, and for how long at most.
        ASSERT_FALSE(m_notice.causes.empty());
        EXPECT_EQ((WaitCause{WaitCause::Waiter::Save, WaitCause::Other::Report, SaveWait::yieldMs()}), m_notice.causes.front());
    }
}

// Clerks of several PCs save at the same moment while another PC's report works on: their saves queue for
// the write lock one behind another, and each lets the report read first only during its turn, counted
// from its own start, its wait for the saves before it counted in, and commits within the limit its window
// shows. (Before, each let the report read the whole limit once it had its turn, and the last of three
// waited three times the limit.)
TEST_P(SaveWaitTest, SavesQueuedBehindEachOtherLetAWorkingReportReadNoLongerThanTheLimitFromTheirOwnStart)
{
    constexpr int kLimitMs = 3000;
    constexpr int kClerks = 3;
    const YieldFor limit(kLimitMs);
    DBTerminate();
    ReportingProcess report(dbPath(), ReportingProcess::Meanwhile::Works);
    ASSERT_TRUE(report.reading()) << "the report's PC did not begin to read";
    std::vector<std::unique_ptr<SavingProcess>> clerks;
    for (int n = 1; n <= kClerks; ++n)
        clerks.push_back(std::make_unique<SavingProcess>(dbPath(), n));
    for (const auto& clerk : clerks)
        ASSERT_TRUE(clerk->save());
    for (const auto& clerk : clerks) {
        qint64 ms = -1;
        EXPECT_TRUE(clerk->saved(&ms)) << "a clerk's save failed";
        // The report reads on all along: each save let it read first for its turn. Saves that wait together
        // share the turn of the first of them, so one that began a moment later (a loaded machine starts the
        // clerks' processes some tenths of a second apart) ends its turn that much sooner.
        EXPECT_GE(ms, SaveWait::turnEndMs() - 500);
        // A turn more counts one save's turn after another's; the bound leaves a second for a busy machine.
        EXPECT_LT(ms, kLimitMs + 1000) << "a save let the report read longer than the limit from its own start";
    }
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    EXPECT_EQ(kClerks, saved());
}

/// Waits up to `ms` until a report of another PC is seen to read (its mark moves); true when it is.
bool seenReading(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        if (LongReads::othersReports(DBNativeHandle()).working)
            return true;
        ::poll(nullptr, 0, 20);
    }
    return false;
}

// Plain reads of other PCs (a list window's read of a year of movements) that overlap, one PC's read
// beginning before another's ends, so that some PC reads at every moment: a save lets them read first during
// its turn, then keeps new readers out and waits only for the reads under way, and commits within the time
// its window shows; no read is refused meanwhile. (Before, it waited for as long as they read on, without
// ever keeping them out.)
TEST_P(SaveWaitTest, OverlappingPlainReadsOfOtherPcsHoldASaveNoLongerThanItsTime)
{
    constexpr int kLimitMs = 3000;
    constexpr int kReadMs = 600;
    const YieldFor limit(kLimitMs);
    DBTerminate();
    SlowReaderProcess first(dbPath(), kReadMs);
    SlowReaderProcess second(dbPath(), kReadMs, kReadMs / 2);
    ASSERT_TRUE(first.locked() && second.locked()) << "the reading PCs did not open the file";
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    // The save waits as long as it has to, and is stopped past twice its time, as a clerk would.
    m_notice.answer = [](qint64 waitedMs) { return waitedMs < 2 * kLimitMs; };
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(0, save()) << "the save waited past twice its time";
    const qint64 ms = took.elapsed();
    EXPECT_GE(ms, SaveWait::turnEndMs()) << "the save did not let the plain reads go first during its turn";
    // The reads under way when its turn was over take a read's time at most; half a second more for a busy
    // machine.
    EXPECT_LT(ms, SaveWait::turnEndMs() + kReadMs + 500) << "the save waited for more than the reads under way";
    EXPECT_EQ(1, saved());
    int reads = 0;
    for (SlowReaderProcess* reader : {&first, &second}) {
        for (const bool read : reader->reads()) {
            ++reads;
            EXPECT_TRUE(read) << "a plain read was refused";
        }
    }
    EXPECT_GT(reads, 0);
}

// Another PC's report whose read under way would hold a save past the time its window shows (one statement
// of several seconds, as over a slow share) gives way once the save's turn is over: the save commits within
// its time, and the report makes its run again after it, and ends. (Before, the save waited for the report's
// statement to end, past its time.)
TEST_P(SaveWaitTest, AReportsReadThatWouldHoldASavePastItsTimeGivesWay)
{
    constexpr int kLimitMs = 3000;
    constexpr int kRunMs = 8000;
    const YieldFor limit(kLimitMs);
    DBTerminate();
    ReportRunProcess report(dbPath(), kRunMs);
    ASSERT_TRUE(report.locked()) << "the report's PC did not start";
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    ASSERT_TRUE(seenReading(5000)) << "the report's PC did not begin to read";
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(0, save());
    const qint64 ms = took.elapsed();
    EXPECT_GE(ms, SaveWait::turnEndMs()) << "the save did not let the report read first during its turn";
    EXPECT_LT(ms, kLimitMs + 1000) << "the report's read held the save past its time";
    EXPECT_EQ(1, saved());
    // The run that gave way is made again after the save, and counts.
    EXPECT_EQ(2, report.nextRun(3 * kRunMs)) << "the report's run did not end once, made again after it gave way";
}

// Clerks of several PCs whose saves wait together behind another PC's report (the second and the third begin
// while the first lets the report read first) let it read first once: when the first one's turn is over, the
// report gives way and the saves waiting with it commit right behind that one, one after another, however long
// each writes, and well before their own turns would be over; the report gives way once, and makes its run
// again after them. (Before, once the first had committed the report read again, and each save behind it let
// it read first for a turn of its own, and asked it to give way in turn.)
TEST_P(SaveWaitTest, SavesThatWaitTogetherLetAReportReadFirstOnce)
{
    constexpr int kLimitMs = 7200;
    constexpr int kRunMs = 8000;
    constexpr int kWriteMs = 600;
    constexpr int kStartsMs[] = {0, 2000, 3000};
    constexpr int kClerks = int(std::size(kStartsMs));
    const YieldFor limit(kLimitMs);
    DBTerminate();
    ReportRunProcess report(dbPath(), kRunMs);
    ASSERT_TRUE(report.locked()) << "the report's PC did not start";
    std::vector<std::unique_ptr<SavingProcess>> clerks;
    for (int n = 1; n <= kClerks; ++n)
        clerks.push_back(std::make_unique<SavingProcess>(dbPath(), n, n == 1 ? 0 : kWriteMs));
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    ASSERT_TRUE(seenReading(5000)) << "the report's PC did not begin to read";
    QElapsedTimer since;
    since.start();
    std::vector<qint64> began;
    for (int n = 0; n < kClerks; ++n) {
        ::poll(nullptr, 0, int(std::max<qint64>(0, kStartsMs[n] - since.elapsed())));
        began.push_back(since.elapsed());
        ASSERT_TRUE(clerks[size_t(n)]->save());
    }
    qint64 firstEnded = 0;
    for (int n = 0; n < kClerks; ++n) {
        SCOPED_TRACE(testing::Message() << "clerk " << n + 1);
        qint64 ms = -1;
        EXPECT_TRUE(clerks[size_t(n)]->saved(&ms)) << "a clerk's save failed";
        EXPECT_LT(ms, kLimitMs + 1000);
        if (n == 0) {
            EXPECT_GE(ms, SaveWait::turnEndMs()) << "the first save did not let the report read first during its turn";
            firstEnded = began[0] + ms;
        } else {
            // Behind the first, one after another in any order, each writing a while: none waits for a turn of
            // its own (which would end some seconds after the first's).
            EXPECT_LT(began[size_t(n)] + ms - firstEnded, (kClerks - 1) * (kWriteMs + 600))
                << "the save let the report read first again";
        }
    }
    EXPECT_EQ(kClerks, saved());
    EXPECT_EQ(2, report.nextRun(3 * kRunMs)) << "the report did not give way once, and end after the saves";
}

// Another PC's report whose run is longer than the time between saves of other PCs, each on its own and
// each asking the report to give way once its turn is over, still ends while the saves go on: a run gives
// way a few times and then reads to its end, the saves after that waiting for it. (A run that gave way to
// every save would be made again and again for as long as the clerks save.)
TEST_P(SaveWaitTest, AReportEndsWhileSavesOfOtherPcsComeOneAfterAnother)
{
    constexpr int kLimitMs = 1500;
    constexpr int kRunMs = 3000;
    constexpr int kSaveEveryMs = 1600;
    constexpr int kClerks = 12;
    const YieldFor limit(kLimitMs);
    DBTerminate();
    ReportRunProcess report(dbPath(), kRunMs);
    ASSERT_TRUE(report.locked()) << "the report's PC did not start";
    std::vector<std::unique_ptr<SavingProcess>> clerks;
    for (int n = 1; n <= kClerks; ++n)
        clerks.push_back(std::make_unique<SavingProcess>(dbPath(), n));
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    ASSERT_TRUE(seenReading(5000)) << "the report's PC did not begin to read";
    (void)report.runs();
    QElapsedTimer since;
    since.start();
    int firstRunBegun = 0;
    qint64 firstRunEnded = -1;
    for (int n = 0; n < kClerks; ++n) {
        ::poll(nullptr, 0, int(std::max<qint64>(0, n * kSaveEveryMs - since.elapsed())));
        ASSERT_TRUE(clerks[size_t(n)]->save());
        if (firstRunEnded < 0) {
            if (const std::vector<int> runs = report.runs(); !runs.empty()) {
                firstRunBegun = runs.front();
                firstRunEnded = since.elapsed();
            }
        }
    }
    const qint64 savesEnded = since.elapsed();
    for (int n = 0; n < kClerks; ++n) {
        SCOPED_TRACE(testing::Message() << "clerk " << n + 1);
        qint64 ms = -1;
        EXPECT_TRUE(clerks[size_t(n)]->saved(&ms)) << "a clerk's save failed";
    }
    EXPECT_EQ(kClerks, saved());
    ASSERT_GE(firstRunEnded, 0) << "no run of the report ended while the saves came (the last began at " << savesEnded << " ms)";
    EXPECT_LE(firstRunBegun, 1 + 3) << "the run gave way to more than a few saves";
    EXPECT_LT(firstRunEnded, 5 * kRunMs) << "the run ended only after several times its time";
}

/// A read of another PC that does not end: a process that begins to read and is frozen in it, alone or
/// beside a report of a third PC that works on; `ofThisBuild`: a process of this build, which says that it
/// reads (one of another program, or of an earlier build, does not).
struct FrozenRead {
    const char* name;
    std::function<bool(const QByteArray& database)> begin;
    bool ofThisBuild = true;
    bool besideAWorkingReport = false;
};

/// Opens the database file for a read in the child, or nullptr.
sqlite3* openToRead(const QByteArray& database)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        return db;
    sqlite3_close(db);
    return nullptr;
}

/// A statement that has given its first row and reads on (its read lock held).
bool inAStatement(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    return db && sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master", -1, &statement, nullptr) == SQLITE_OK
           && sqlite3_step(statement) == SQLITE_ROW;
}

/// A run that holds the read lock from its first read to its last.
bool inARunThatHoldsTheLock(sqlite3* db)
{
    return db && sqlite3_exec(db, "BEGIN; SELECT count(*) FROM saves", nullptr, nullptr, nullptr) == SQLITE_OK;
}

/// The slow read of slowlyInARead, which the child reads on as long as it lives, and whether its rows come
/// slowly yet.
sqlite3_stmt* s_slowRead = nullptr;
bool s_slowNow = false;

/// A read of a statement that holds the read lock and gives its rows at readOnSlowly, for ever, each of them
/// in a second with hardly any processor time once s_slowNow is set (as a loaded PC, or a process held up in
/// its work, takes). Its first rows come at once, so that the work of a read's start (the child's first
/// touches of its memory) is done by then.
bool slowlyInARead(sqlite3* db)
{
    constexpr int kFirstRows = 16;
    const auto slowly = [](sqlite3_context* context, int, sqlite3_value** values) {
        if (s_slowNow)
            ::poll(nullptr, 0, 1000);
        sqlite3_result_value(context, values[0]);
    };
    if (!db || sqlite3_create_function(db, "slowly", 1, SQLITE_UTF8, nullptr, slowly, nullptr, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db,
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n)"
                              " SELECT slowly(name) FROM sqlite_master, n",
                              -1, &s_slowRead, nullptr)
               != SQLITE_OK)
        return false;
    for (int row = 0; row < kFirstRows; ++row) {
        if (sqlite3_step(s_slowRead) != SQLITE_ROW)
            return false;
    }
    return true;
}
void readOnSlowly()
{
    sqlite3_step(s_slowRead);
}

/// The marks of a report of this build on the file (held until the child ends).
bool marksAReport(const QByteArray& database)
{
    if (!DBConnect(QString::fromUtf8(database), QString(), false, false))
        return false;
    new LongReads::Hold(DBNativeHandle(), LongReads::Mark::Reads);
    return true;
}

// Another PC is frozen in the middle of a read (its program stopped, as SIGSTOP stops it): a save that
// waits for that read, once it has let it read as long as it may, waits for it without the lock that keeps
// every other PC out, so that a third PC's reads go on meanwhile; the clerk is told that the save waits for
// another PC's read, and can stop waiting, and nothing is stored then; once the read is gone, the save goes
// through. Over a share that names this PC's own locks as another's, another PC's read lock cannot be told
// from the save's own: a process of this build says that it reads, and is known so (before, the save took
// the lock that keeps every other PC out after a second); a read of another program or of an earlier build
// is still not known there, and the commit waits for it in the engine, as a save did before it looked, with
// the lock that keeps the third PC out; the rest holds all the same.
TEST_P(SaveWaitTest, ASaveBehindAReadThatDoesNotEndLetsTheOtherPcsReadAndCanBeStopped)
{
    const bool othersLocksNamed = GetParam() != LockCalls::Answers::RangeAskedOwnToo;
    constexpr int kLimitMs = 300;
    constexpr int kStopAfterMs = kLimitMs + LongReads::kMarkStandsMs + 500;
    const YieldFor limit(kLimitMs);
    const FrozenRead reads[] = {
        {"a report of this build in a statement",
         [](const QByteArray& database) { return marksAReport(database) && inAStatement(openToRead(database)); }},
        {"a report of this build in its run that holds the lock",
         [](const QByteArray& database) { return marksAReport(database) && inARunThatHoldsTheLock(openToRead(database)); }},
        {"a report of the builds before, in its run that holds the lock",
         [](const QByteArray& database) {
             const int fd = ::open((database + "-readers").constData(), O_RDONLY);
             return fd >= 0 && ProcessHoldingLocks::lockBytes(fd, F_RDLCK, 0, 1) && inARunThatHoldsTheLock(openToRead(database));
         },
         false},
        {"a plain read of this build in a statement",
         [](const QByteArray& database) {
             return DBConnect(QString::fromUtf8(database), QString(), false, false) && inAStatement(DBNativeHandle());
         }},
        {"a read of another program in a statement",
         [](const QByteArray& database) { return inAStatement(openToRead(database)); }, false},
        {"a report of this build in a statement, beside another PC's report that works on",
         [](const QByteArray& database) { return marksAReport(database) && inAStatement(openToRead(database)); }, true, true},
    };
    for (const FrozenRead& read : reads) {
        SCOPED_TRACE(read.name);
        exec(QStringLiteral("DELETE FROM saves"));
        DBTerminate();
        auto reader = std::make_unique<ProcessHoldingLocks>([&read, file = dbPath().toUtf8()] { return read.begin(file); },
                                                            [] { ::pause(); });
        ASSERT_TRUE(reader->locked()) << "the other PC did not begin to read";
        ASSERT_TRUE(reader->stop());
        std::unique_ptr<ReportingProcess> working;
        if (read.besideAWorkingReport) {
            working = std::make_unique<ReportingProcess>(dbPath(), ReportingProcess::Meanwhile::Works);
            ASSERT_TRUE(working->reading()) << "the working report's PC did not begin to read";
        }
        // Its reads wait half a second at most, as the program's reads wait for a moment's lock (a commit's,
        // or the save's own tries of the engine where it cannot tell whether the frozen PC holds the file).
        ReaderProcess third(dbPath(), 500);
        ASSERT_TRUE(third.locked()) << "the third PC did not open the file";
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
        int reads = 0;
        int readsRefused = 0;
        const auto count = [&] {
            for (const bool read : third.reads()) {
                ++reads;
                readsRefused += read ? 0 : 1;
            }
        };
        m_notice = ScriptedNotice();
        m_notice.answer = [&](qint64 waitedMs) {
            count();
            return waitedMs < kStopAfterMs;
        };
        EXPECT_EQ(DBError::kCancelled, save());
        count();
        EXPECT_GE(m_notice.longest, kStopAfterMs);
        EXPECT_GT(reads, 0);
        if (othersLocksNamed || read.ofThisBuild) {
            EXPECT_EQ(0, readsRefused) << "the waiting save kept the third PC's reads out";
        }
        ASSERT_FALSE(m_notice.causes.empty());
        EXPECT_EQ(WaitCause::Other::Read, m_notice.causes.back().other) << "the clerk is not told what the save waits for";
        EXPECT_EQ(0, saved());
        reader.reset();
        working.reset();
        m_notice = ScriptedNotice();
        EXPECT_EQ(0, save()) << "the save after the read was gone";
        EXPECT_EQ(1, saved());
    }
}

// Another PC's report is slow in the middle of a read (seconds for a row, with hardly any processor time:
// a loaded PC, a process held up in its work), whatever its mark says of it meanwhile (it stands, and moves
// when the report has done some work): a save lets it read first for the limit, without the lock that
// keeps the other PCs out, so that a third PC's reads go on, on every share. (Before, over a share that
// names this PC's own locks, a report whose mark stood was taken for one that does not read, and the save
// kept the other PCs out for as long as the report's read lasted.)
TEST_P(SaveWaitTest, ASaveLetsASlowReportReadFirstWithoutKeepingTheOtherPcsOut)
{
    constexpr int kLimitMs = 8000;
    // Long enough for the report's mark to be seen standing, and short of the limit.
    constexpr int kStopAfterMs = 3 * LongReads::kMarkStandsMs;
    const YieldFor limit(kLimitMs);
    DBTerminate();
    const ProcessHoldingLocks report(
        [file = dbPath()] {
            return DBConnect(file, QString(), false, false) && slowlyInARead(DBNativeHandle())
                   && new LongReads::Hold(DBNativeHandle(), LongReads::Mark::Reads) && (s_slowNow = true);
        },
        [] { readOnSlowly(); });
    ASSERT_TRUE(report.locked()) << "the report's PC did not begin to read";
    // Its reads wait half a second at most, as the program's reads wait for a moment's lock.
    ReaderProcess third(dbPath(), 500);
    ASSERT_TRUE(third.locked()) << "the third PC did not open the file";
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    int reads = 0;
    int readsRefused = 0;
    m_notice = ScriptedNotice();
    m_notice.answer = [&](qint64 waitedMs) {
        for (const bool read : third.reads()) {
            ++reads;
            readsRefused += read ? 0 : 1;
        }
        return waitedMs < kStopAfterMs;
    };
    EXPECT_EQ(DBError::kCancelled, save());
    for (const bool read : third.reads()) {
        ++reads;
        readsRefused += read ? 0 : 1;
    }
    EXPECT_GT(reads, 0);
    EXPECT_EQ(0, readsRefused) << "the waiting save kept the third PC's reads out";
    EXPECT_EQ(0, saved());
}

/// A report of another PC in a process of its own, in the middle of a read (a statement that has given its
/// first row, which holds the file's read lock), whose process works on (keeps a core busy) so that its mark
/// moves; stop() freezes it there.
std::unique_ptr<ProcessHoldingLocks> workingInARead(const QString& database)
{
    return std::make_unique<ProcessHoldingLocks>(
        [file = database.toUtf8()] { return marksAReport(file) && inAStatement(DBNativeHandle()); },
        [] {
            volatile unsigned long work = 0;
            for (;;)
                work = work + 1;
        });
}

// A save that has let another PC's working report read as long as it may commits, and keeps new readers out
// while that report ends its read; a third PC reads meanwhile. (The report here reads as a report of an
// earlier build does, which does not give way.) Should the report then stand still in the middle of its read
// (its PC frozen, or slowed down), the save no longer keeps the others out, as soon as it sees the report
// stand, however long it would keep them out otherwise; should it read on all along (a live report whose read
// crawls, on a loaded PC or a slow share), the save lets them in again after each second or so. Either way
// the third PC's reads go on again (before, they were refused until the report thawed or ended, or the clerk
// stopped the save). Once the report is gone, the save goes through.
TEST_P(SaveWaitTest, ASaveThatKeepsReadersOutForAWorkingReportLetsThemInAgain)
{
    constexpr int kLimitMs = 300;
    constexpr int kReadsInARow = 5;
    // Past these the case has failed: the save never kept the third PC out, or never let it in again.
    constexpr qint64 kKeepOutWithinMs = 30000;
    const struct {
        const char* name;
        bool reportStands;
        int keepReadersOutMs;
        qint64 letInWithinMs;
    } cases[] = {
        // The stretch outlasts the case: only the report seen standing lets the others in.
        {"the report stands still once the save keeps the others out", true, 600000, 10000},
        {"the report reads on", false, 1000, 10000},
    };
    const YieldFor limit(kLimitMs);
    int savedBefore = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KeepReadersOutFor stretch(c.keepReadersOutMs);
        DBTerminate();
        std::unique_ptr<ProcessHoldingLocks> report = workingInARead(dbPath());
        ASSERT_TRUE(report->locked()) << "the report's PC did not begin to read";
        ReaderProcess third(dbPath());
        ASSERT_TRUE(third.locked()) << "the third PC did not open the file";
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
        qint64 keptOutAt = -1;
        int readsInARow = 0;
        m_notice = ScriptedNotice();
        m_notice.answer = [&](qint64 waitedMs) {
            for (const bool read : third.reads()) {
                if (keptOutAt < 0) {
                    // Once the save keeps the third PC out, it waits for the report with the lock.
                    if (!read && (!c.reportStands || report->stop()))
                        keptOutAt = waitedMs;
                } else if (readsInARow < kReadsInARow) {
                    readsInARow = read ? readsInARow + 1 : 0;
                }
            }
            if (keptOutAt < 0)
                return waitedMs < kKeepOutWithinMs;
            return readsInARow < kReadsInARow && waitedMs - keptOutAt < c.letInWithinMs;
        };
        EXPECT_EQ(DBError::kCancelled, save());
        ASSERT_GE(keptOutAt, SaveWait::turnEndMs())
            << "the save did not let the report read first, or never kept the third PC out";
        EXPECT_GE(readsInARow, kReadsInARow) << "the third PC's reads did not go on again";
        EXPECT_EQ(savedBefore, saved());
        // The report's PC is gone (its locks with it): the next save goes through.
        DBTerminate();
        report.reset();
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
        m_notice = ScriptedNotice();
        EXPECT_EQ(0, save());
        EXPECT_EQ(++savedBefore, saved());
    }
}

// A clerk's save made of several transactions (a voucher's header and its items) lets another PC's working
// report read first for one turn in all, counted once from its start, and ends within the limit its window
// shows: before, each transaction let the report read the whole limit again, and a save of three waited three
// times what its window said.
TEST_P(SaveWaitTest, AClerksSaveOfSeveralTransactionsLetsAWorkingReportReadFirstNoLongerThanTheLimitInAll)
{
    constexpr int kLimitMs = 1500;
    constexpr int kTransactions = 3;
    const YieldFor limit(kLimitMs);
    DBTerminate();
    ReportingProcess report(dbPath(), ReportingProcess::Meanwhile::Works);
    ASSERT_TRUE(report.reading()) << "the report's PC did not begin to read";
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    QElapsedTimer clock;
    clock.start();
    {
        const SaveWait::ClerksSave clerksSave;
        for (int n = 0; n < kTransactions; ++n)
            EXPECT_EQ(0, save());
    }
    const qint64 tookMs = clock.elapsed();
    EXPECT_GE(tookMs, SaveWait::turnEndMs()) << "the save did not let the report read first";
    // A second turn would be one transaction's own; the bound leaves a second for a busy machine.
    EXPECT_LT(tookMs, kLimitMs + 1000) << "the transactions of one save each let the report read first";
    EXPECT_EQ(kTransactions, saved());
}

// While the notice lets the event loop run, no other statement starts on the program's connection (its
// save waits below on the call stack).
TEST_P(SaveWaitTest, NoOtherStatementStartsWhileASaveWaits)
{
    OtherPc other(dbPath());
    other.exec("BEGIN IMMEDIATE");
    long nested = 0;
    m_notice.answer = [&](qint64) {
        if (nested == 0) {
            nested = save();
            other.exec("ROLLBACK");
        }
        return true;
    };
    EXPECT_EQ(0, save());
    EXPECT_EQ(DBError::kLocked, nested);
    EXPECT_EQ(1, saved());
}

TEST_P(SaveWaitTest, WithoutANoticeASaveIsRefusedAfterTheBusyTimeOut)
{
    setWaitNotice(nullptr);
    OtherPc other(dbPath());
    other.exec("BEGIN IMMEDIATE");
    EXPECT_EQ(DBError::kLocked, save());
    other.exec("ROLLBACK");
    EXPECT_EQ(0, saved());
}

/// Another PC whose mark says that a report reads while no read goes on (started while this PC has no
/// connection: a forked process must not share it), and whether the first save beside it sees a report's
/// mark to wait for (until it has stood a while); `firstByteAlone`: a mark as the builds before the moving
/// marks make it.
struct IdleReader {
    const char* name;
    std::function<std::unique_ptr<ProcessHoldingLocks>(const QString& database)> start;
    bool firstSaveWaits;
    bool firstByteAlone = false;
};

// A report's mark that stands without a read going on (its PC frozen in the middle of a report, its
// program blocked in something other than reading, or a mark of the first byte that no report holds)
// holds the next save up for about a second at most, and the saves after it not at all. Over a share that
// names this PC's own locks as another's, whether a holder of the first byte alone reads cannot be told
// (the save holds the read lock itself): every save lets it read first for its turn, as the builds before the
// moving marks did (the limit shortened here), and then commits.
TEST_P(SaveWaitTest, AReadersMarkWithoutAReadHoldsTheNextSaveUpASecondAtMostAndNoSaveAfter)
{
    constexpr int kShortLimitMs = 1500;
    const bool firstByteToldApart = GetParam() != LockCalls::Answers::RangeAskedOwnToo;
    std::optional<YieldFor> limit;
    if (!firstByteToldApart)
        limit.emplace(kShortLimitMs);
    const auto planted = [](short type) {
        return [type](const QString& database) -> std::unique_ptr<ProcessHoldingLocks> {
            return std::make_unique<LockingProcess>(database + QStringLiteral("-readers"), type, 0, 1);
        };
    };
    const IdleReader readers[] = {
        {"a report frozen while it works",
         [](const QString& database) -> std::unique_ptr<ProcessHoldingLocks> {
             auto report = std::make_unique<ReportingProcess>(database, ReportingProcess::Meanwhile::Works);
             return report->reading() && report->stop() ? std::move(report) : nullptr;
         },
         true},
        {"a report asleep in its reads",
         [](const QString& database) -> std::unique_ptr<ProcessHoldingLocks> {
             return std::make_unique<ReportingProcess>(database, ReportingProcess::Meanwhile::Sleeps);
         },
         true},
        {"a shared lock on the first byte", planted(F_RDLCK), false, true},
        {"an exclusive lock on the first byte", planted(F_WRLCK), false, true},
    };
    for (const IdleReader& reader : readers) {
        SCOPED_TRACE(reader.name);
        DBTerminate();
        const std::unique_ptr<ProcessHoldingLocks> other = reader.start(dbPath());
        ASSERT_TRUE(other && other->locked()) << "the other PC did not mark the file";
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
        if (reader.firstByteAlone && !firstByteToldApart) {
            for (int n = 0; n < 2; ++n) {
                m_notice = ScriptedNotice();
                EXPECT_EQ(0, save());
                EXPECT_GE(m_notice.longest, SaveWait::turnEndMs()) << "the save did not let the byte's holder read first";
                ASSERT_FALSE(m_notice.causes.empty());
                EXPECT_EQ(WaitCause::Other::Report, m_notice.causes.front().other);
            }
            continue;
        }
        m_notice = ScriptedNotice();
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(0, save());
        // Before, such a mark held every save up for half a minute; a second is the goal, the bound
        // leaves room for a busy machine.
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(reader.firstSaveWaits, m_notice.longest >= 0) << "waited " << m_notice.longest << " ms";
        m_notice = ScriptedNotice();
        EXPECT_EQ(0, save());
        EXPECT_EQ(-1, m_notice.longest) << "the save after it waited, first for "
                                        << (m_notice.causes.empty() ? -1 : int(m_notice.causes.front().other));
    }
    EXPECT_EQ(8, saved());
}

// What one PC learns of a report's mark that stands serves the others: once another PC's save has seen it
// stand, and while that PC runs on, a save of this PC passes it over at once instead of watching it stand
// for a second of its own (so that several PCs saving after a freeze wait about a second in all, not a
// second each).
TEST_P(SaveWaitTest, AReadersMarkThatAnotherPcSawStandingHoldsNoSaveOfThisPcUp)
{
    const struct Reader {
        const char* name;
        ReportingProcess::Meanwhile meanwhile;
        bool frozen;
    } readers[] = {
        {"a report frozen while it works", ReportingProcess::Meanwhile::Works, true},
        {"a report asleep in its reads", ReportingProcess::Meanwhile::Sleeps, false},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        DBTerminate();
        ReportingProcess report(dbPath(), reader.meanwhile);
        ASSERT_TRUE(report.reading() && (!reader.frozen || report.stop())) << "the report's PC did not begin to read";
        // Another PC saves first, patiently (the wait notice of this process, inherited), and runs on.
        const ProcessHoldingLocks otherPc(
            [database = dbPath()] { return DBConnect(database, QString(), false, false) && save() == 0; }, [] { ::pause(); });
        ASSERT_TRUE(otherPc.locked()) << "the other PC's save failed";
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
        m_notice = ScriptedNotice();
        EXPECT_EQ(0, save());
        EXPECT_EQ(-1, m_notice.longest) << "this PC's save watched the mark stand anew, first for "
                                        << (m_notice.causes.empty() ? -1 : int(m_notice.causes.front().other));
    }
    EXPECT_EQ(4, saved());
}

INSTANTIATE_TEST_SUITE_P(Locks, SaveWaitTest, LockAnswers::everyWay(), LockAnswers::name);

}  // namespace
