// A save that meets another PC's lock in the program (its window installed as the wait notice): it waits
// for as long as the other PC needs, past the busy time-out, tells the notice how long it has waited and
// what for, and goes through; or the user stops it, and nothing of it is stored. A commit that waits keeps
// what it is to commit. Without a notice a save waits the busy time-out and is refused, as before.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "core/WaitNotice.h"
#include "db/DBErrors.h"
#include "db/DBTransaction.h"
#include "db/SqliteSupport.h"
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

/// What stands beside a save while no other PC reads: the other PCs' connection, or their marks in the file
/// beside the database, started while this PC has none (a forked process must not share it); null for none.
struct NoReadBeside {
    const char* name;
    std::function<std::shared_ptr<void>(const QString& database)> start;
};

/// Another PC of an earlier build that holds byte `byte` of the file of its reports' marks (the first: its
/// report reads; the second: its save waits), and reads nothing.
std::shared_ptr<void> earlierBuildsMark(const QString& database, long long byte)
{
    QFile touch(database + QStringLiteral("-readers"));
    if (!touch.open(QIODevice::ReadWrite))
        return nullptr;
    touch.close();
    auto marks = std::make_shared<LockingProcess>(database + QStringLiteral("-readers"), F_RDLCK, byte, 1);
    return marks->locked() ? marks : nullptr;
}

// A save that no read of another PC holds up commits at once, without a wait to show, whatever this PC holds
// itself meanwhile (its own read lock, which the save holds from its start) and whatever a PC of an earlier
// build says in the file of its marks without a read going on: over a share that names this PC's own locks
// as another's, a save would otherwise wait for its own read until the clerk stopped it, every save, every
// time.
TEST_P(SaveWaitTest, ASaveThatNoReadOfAnotherPcHoldsUpCommitsAtOnce)
{
    const NoReadBeside others[] = {
        {"no other PC", [](const QString&) -> std::shared_ptr<void> { return nullptr; }},
        {"another PC connected, reading nothing",
         [](const QString& database) -> std::shared_ptr<void> { return std::make_shared<OtherPc>(database); }},
        {"a report's mark of an earlier build, without a read",
         [](const QString& database) { return earlierBuildsMark(database, 0); }},
        {"a waiting save's mark of an earlier build, reading nothing",
         [](const QString& database) { return earlierBuildsMark(database, 1); }},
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
    EXPECT_EQ(12, saved());
}

/// A read of another PC that holds the file's read lock, in a process of its own, and what the clerk is told
/// that a save waits for.
struct LongRead {
    const char* name;
    bool earlierBuildsReport;
    WaitCause::Other told;
};

// A save waits, to commit, for another PC's read that holds the file's read lock, and commits once it ends.
// The clerk is told what it waits for: a report of an earlier build (which reads for as long as it runs, and
// says so by the first byte of the file of its marks) by name, any other read as a read.
TEST_P(SaveWaitTest, ASaveBehindAnotherPcsLongReadSaysWhoseReadItIsAndCommitsOnceItEnds)
{
    const LongRead reads[] = {
        {"a read of another program", false, WaitCause::Other::Read},
        {"a report of an earlier build in its run that holds the read lock", true, WaitCause::Other::Report},
    };
    for (const LongRead& read : reads) {
        SCOPED_TRACE(read.name);
        exec(QStringLiteral("DELETE FROM saves"));
        // The other PC starts while this one has no connection: a forked process must not share it.
        DBTerminate();
        auto reader = std::make_unique<ProcessHoldingLocks>(
            [file = dbPath().toUtf8(), marks = read.earlierBuildsReport] {
                sqlite3* db = nullptr;
                if (marks) {
                    const int fd = ::open((file + "-readers").constData(), O_RDWR | O_CREAT, 0666);
                    if (fd < 0 || !ProcessHoldingLocks::lockBytes(fd, F_RDLCK, 0, 1))
                        return false;
                }
                return sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
                       && sqlite3_exec(db, "BEGIN; SELECT count(*) FROM saves", nullptr, nullptr, nullptr) == SQLITE_OK;
            },
            [] { ::pause(); });
        ASSERT_TRUE(reader->locked()) << "the other PC did not begin to read";
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
        m_notice = ScriptedNotice();
        m_notice.answer = [&](qint64 waitedMs) {
            if (reader && waitedMs >= 10 * DBBusyTimeout())
                reader.reset();
            return true;
        };
        EXPECT_EQ(0, save());
        EXPECT_FALSE(reader) << "the save did not wait for the read";
        EXPECT_EQ(1, saved());
        ASSERT_FALSE(m_notice.causes.empty());
        EXPECT_EQ((WaitCause{WaitCause::Waiter::Save, read.told}), m_notice.causes.front());
        EXPECT_EQ(1u, m_notice.causes.size()) << "told of another cause meanwhile";
    }
}

// Another PC's report of this build reads again and again, each of its statements a moment (as the fee runs
// read): saves of this PC go through beside it, one after another, and its runs go on ending.
TEST_P(SaveWaitTest, SavesBesideAnotherPcsReportOfThisBuildGoThroughAndItsRunsEnd)
{
    constexpr int kStatementMs = 200;
    DBTerminate();
    ReportRunProcess report(dbPath(), kStatementMs);
    ASSERT_TRUE(report.locked()) << "the report's PC did not start";
    ASSERT_GT(report.nextRun(10000), 0) << "the report's PC made no run";
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    // A save held up stops after a while, rather than waiting for ever.
    m_notice.answer = [](qint64 waitedMs) { return waitedMs < 10000; };
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(0, save());
    EXPECT_EQ(3, saved());
    (void)report.runs();
    EXPECT_GT(report.nextRun(10000), 0) << "the report's runs no longer end";
}

// This PC's report reads on several threads, each on a connection of its own, statement after statement,
// so that one of them always reads: the system holds the read lock for the whole process while any of them
// reads. Another PC's save still goes through while they read, and they go on reading after it.
TEST_P(SaveWaitTest, AnotherPcsSaveGoesThroughWhileThreadsOfAReportHereReadOneAfterAnother)
{
    exec(QStringLiteral("CREATE TABLE filler (x TEXT)"));
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                        "INSERT INTO filler SELECT printf('%08d', i) FROM n"));
    // The other PC starts while this one has no connection: a forked process must not share it.
    DBTerminate();
    SavingProcess clerk(dbPath(), 7);
    constexpr int kReaders = 4;
    // Long enough for the save under any load; without its turn the save waits for a moment when none of
    // the readers reads, which may come after seconds, or until the readers stop.
    constexpr auto kReadFor = std::chrono::seconds(20);
    std::atomic<bool> stop{false};
    std::atomic<int> stillReading{kReaders};
    std::atomic<int> statements{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&, file = dbPath()] {
            const auto until = std::chrono::steady_clock::now() + kReadFor;
            sqlite3* db = nullptr;
            try {
                db = SqliteSupport::openConnection(file, QString(), true, false, 3000);
                while (!stop && std::chrono::steady_clock::now() < until) {
                    SqliteSupport::Statement statement(db, QStringLiteral("SELECT sum(length(x || x)) FROM filler"), {});
                    (void)statement.step();
                    ++statements;
                }
            } catch (const AppError&) {
                ++failures;
            }
            --stillReading;
            sqlite3_close_v2(db);
        });
    }
    while (statements < 10 * kReaders)
        std::this_thread::yield();
    ASSERT_TRUE(clerk.save());
    qint64 ms = -1;
    const bool stored = clerk.saved(&ms);
    const int readingWhenSaved = stillReading;
    const int before = statements;
    while (statements < before + kReaders && stillReading > 0)
        std::this_thread::yield();
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_TRUE(stored);
    EXPECT_EQ(kReaders, readingWhenSaved) << "the save waited " << ms << " ms, until the readers stopped";
    EXPECT_LT(ms, std::chrono::milliseconds(kReadFor).count() / 4) << "the save waited for a moment when none read";
    EXPECT_GE(statements.load(), before + kReaders) << "the readers no longer read after the save";
    EXPECT_EQ(0, failures.load());
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    EXPECT_EQ(1, saved());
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

INSTANTIATE_TEST_SUITE_P(Locks, SaveWaitTest, LockAnswers::everyWay(), LockAnswers::name);

}  // namespace
