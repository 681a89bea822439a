// A save that the user makes on this PC while a report reads one committed state (the progress window
// lets the event loop run between the report's steps): it is in the file, for every other connection,
// as soon as it returns, and stays there whatever the report's run does afterwards, also when that run
// holds the read lock on the program's connection and on read connections of other threads. Another PC's
// save that waits patiently waits for the report's reads instead of spoiling them.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <signal.h>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "core/WaitNotice.h"
#include "db/DBReadRun.h"
#include "db/DBTransaction.h"
#include "db/LongReads.h"
#include "db/SaveWait.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"
#include "support/SavingProcess.h"
#include "support/LockAnswers.h"
#include "support/ReportingProcess.h"
#include "support/SavingWriter.h"

namespace {

/// A second connection to the file, as another PC's, that counts rows.
class Counter {
public:
    explicit Counter(const QString& path) { sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr); }
    ~Counter() { sqlite3_close(m_db); }
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;
    qint64 rows(const char* table)
    {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = QByteArray("SELECT count(*) FROM ") + table;
        qint64 count = -1;
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            count = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return count;
    }

private:
    sqlite3* m_db = nullptr;
};

class ReadOneStateTest : public DbFixture, public LockAnswers {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        SetDBBusyTimeout(2000);
        exec(QStringLiteral("CREATE TABLE saves (n INTEGER)"));
        exec(QStringLiteral("CREATE TABLE other (n INTEGER)"));
    }

    /// The user's save, as a window makes it: one transaction, confirmed when commit() returns.
    void save()
    {
        DBTransaction transaction;
        DBExecute(QStringLiteral("INSERT INTO saves (n) VALUES (1)"), {}, DBExecOption::Raise | DBExecOption::NoMessage);
        transaction.commit();
    }
};

/// Where the save is made: in the first run, which holds no lock, or in the last, which holds it after
/// three runs that another PC's saves spoilt.
struct Case {
    const char* name;
    int runOfTheSave;
};

// The run in which the user saves then fails. The save is seen by another connection as soon as it
// returns, and is in the file afterwards; a statement that a thread of the last run runs at the moment
// of the save is interrupted rather than holding the save back, and that run, spoilt, is made again
// and reads the saved row.
TEST_P(ReadOneStateTest, ASaveMadeWhileAReportReadsIsInTheFileAtOnceWhateverTheRunDoesAfter)
{
    for (const Case c : {Case{"in a run without the lock", 1}, Case{"in the settling run, which holds the lock", 2}}) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM saves"));
        Counter other(dbPath());
        OtherPc otherPc(dbPath());
        int run = 0;
        qint64 seenAtTheSave = -1;
        qint64 readInTheLastRun = -1;
        bool heldTheLock = false;
        std::atomic<bool> threadInterrupted = false;
        bool failed = false;
        try {
            DBReadOneState([&] {
                ++run;
                // The run reads on read connections of other threads too, as the fee runs do.
                std::vector<std::unique_ptr<DBReadConnection>> connections = DBReadConnection::take(2);
                qint64 saved = -1;
                connections[1]->queryRows(QStringLiteral("SELECT count(*) FROM saves"), {},
                                          [&saved](const QueryRow& row) { saved = row.fieldInteger(0); });
                readInTheLastRun = saved;
                if (run == 1 && run != c.runOfTheSave)
                    otherPc.exec("INSERT INTO other (n) VALUES (1)");  // spoils this run
                if (run != c.runOfTheSave)
                    return;
                heldTheLock = DBInTransaction();
                // In the settling run a thread reads at the moment of the save, until it is stopped.
                std::atomic<bool> stop = false;
                std::atomic<bool> started = false;
                std::thread reading;
                if (heldTheLock) {
                    reading = std::thread([&] {
                        try {
                            connections[0]->queryRows(
                                QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)"
                                               " SELECT x FROM c"),
                                {}, [&](const QueryRow&) {
                                    started = true;
                                    if (stop)
                                        throw std::runtime_error("stopped by the test");
                                });
                        } catch (const AppError&) {
                            threadInterrupted = true;
                        } catch (const std::runtime_error&) {
                        }
                    });
                    while (!started)
                        std::this_thread::yield();
                }
                // The user saves while the progress window lets the event loop run.
                QTimer::singleShot(0, [&] {
                    save();
                    seenAtTheSave = other.rows("saves");
                });
                QCoreApplication::processEvents();
                stop = true;
                if (reading.joinable())
                    reading.join();
                throw std::runtime_error("the run fails after the save");
            });
        } catch (const std::runtime_error&) {
            failed = true;
        }
        EXPECT_EQ(1, seenAtTheSave) << "another connection sees the save when it returns";
        EXPECT_EQ(1, other.rows("saves"));
        EXPECT_EQ(1, DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toLongLong());
        if (c.runOfTheSave == 1) {
            // A run without the lock that fails passes its failure on.
            EXPECT_TRUE(failed);
            EXPECT_EQ(1, run);
        } else {
            EXPECT_TRUE(heldTheLock);
            EXPECT_TRUE(threadInterrupted) << "the thread's read was not let go";
            EXPECT_FALSE(failed) << "the spoilt run is made again";
            EXPECT_EQ(3, run) << "the run without the lock, the settling run of the save, and one more";
            EXPECT_EQ(1, readInTheLastRun);
        }
        EXPECT_FALSE(DBInTransaction());
    }
}

/// How long this PC's report reads on once another PC's save waits for it.
struct ReadsOn {
    const char* name;
    int ms;
};

// Another PC saves patiently (its waiting window installed) while this PC's report reads: its save waits
// until the report has read, rather than spoiling the report's run, however long the report reads on; then
// it is in the file.
TEST_P(ReadOneStateTest, AnotherPcsSaveThatWaitsPatientlyWaitsForTheReportAndSpoilsNoRun)
{
    for (const ReadsOn readsOn : {ReadsOn{"briefly", 0}, ReadsOn{"longer than a report's mark stands on one byte unseen",
                                                                 3 * LongReads::kMarkStandsMs}}) {
        SCOPED_TRACE(readsOn.name);
        exec(QStringLiteral("DELETE FROM saves"));
        DBTerminate();
        SavingProcess clerk(dbPath(), 2);
        ASSERT_TRUE(DBConnect(dbPath(), QString()));
        Counter other(dbPath());
        int runs = 0;
        DBReadOneState([&] {
            ++runs;
            DBGetValue(QStringLiteral("SELECT count(*) FROM saves"));
            if (runs == 1) {
                ASSERT_TRUE(clerk.saveUntilItCommits());
                // Until the other PC's commit waits (and says so) or has gone through.
                while (!LongReads::ofAnother(DBNativeHandle(), LongReads::Mark::SaveWaits) && other.rows("saves") == 0)
                    std::this_thread::yield();
                QElapsedTimer clock;
                clock.start();
                while (clock.elapsed() < readsOn.ms)
                    DBGetValue(QStringLiteral("SELECT count(*) FROM saves"));
            }
            DBGetValue(QStringLiteral("SELECT count(*) FROM saves"));
        });
        EXPECT_TRUE(clerk.saved()) << "the other PC's save failed";
        EXPECT_EQ(1, runs) << "the other PC's save spoilt the report's run";
        EXPECT_EQ(1, DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toLongLong());
    }
}

// The clerk of this PC saves while this PC's report reads, and another PC's save already waits for that
// report to end before it commits: this PC's save waits for the other PC's, which no longer waits for
// this PC's report (its run spoilt by this PC's own save in any case). Both are stored at once, and the
// report reads one state.
TEST_P(ReadOneStateTest, ASaveMadeDuringThisPcsReportDoesNotWaitForASaveThatWaitsForThatReport)
{
    DBTerminate();
    SavingProcess clerk(dbPath(), 2);
    ASSERT_TRUE(DBConnect(dbPath(), QString()));
    PatientClerk thisClerk;
    WaitNotice* const before = setWaitNotice(&thisClerk);
    qint64 ownSaveMs = -1;
    std::vector<std::pair<qint64, qint64>> reads;
    DBReadOneState([&] {
        const qint64 first = DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toLongLong();
        if (reads.empty()) {
            ASSERT_TRUE(clerk.saveUntilItCommits());
            QElapsedTimer clock;
            clock.start();
            save();
            ownSaveMs = clock.elapsed();
        }
        reads.emplace_back(first, DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toLongLong());
    });
    setWaitNotice(before);
    EXPECT_TRUE(clerk.saved()) << "the other PC's save failed";
    // Before, each waited for the other until the other PC's save gave up waiting for the report, after
    // half a minute; the bound leaves room for a busy machine.
    EXPECT_LT(ownSaveMs, 10000);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(2, reads.back().first);
    EXPECT_EQ(2, reads.back().second);
}

// A run in which the clerk of this PC saves (from the event loop) and that then ends as usual is spoilt
// all the same, whether it holds the lock or not: what it read before the save and after it are of two
// states. It is made again, and the figures are those of one state.
TEST_P(ReadOneStateTest, ARunInWhichThisPcSavesIsMadeAgainThoughItEndsAsUsual)
{
    for (const Case c : {Case{"in a run without the lock", 1}, Case{"in the settling run, which holds the lock", 2}}) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM saves"));
        OtherPc otherPc(dbPath());
        int run = 0;
        std::vector<std::pair<qint64, qint64>> reads;
        DBReadOneState([&] {
            ++run;
            const qint64 first = DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toLongLong();
            if (run < c.runOfTheSave)
                otherPc.exec("INSERT INTO other (n) VALUES (1)");  // spoils this run
            if (run == c.runOfTheSave) {
                QTimer::singleShot(0, [&] { save(); });
                QCoreApplication::processEvents();
            }
            reads.emplace_back(first, DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toLongLong());
        });
        EXPECT_EQ(c.runOfTheSave + 1, run) << "the run of the save was kept";
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(1, reads.back().first);
        EXPECT_EQ(1, reads.back().second);
        EXPECT_FALSE(DBInTransaction());
    }
}

// The clerk of this PC saves (the progress window lets the event loop run) while this PC's report gives way
// to another PC's save whose turn is over: the report's reads on its threads are interrupted, but no
// statement of the clerk's save is refused or interrupted for it, its COMMIT included. The save is in the
// file when it returns, and so is the next one made after the report.
TEST_P(ReadOneStateTest, AClerksSaveWhileThisPcsReportGivesWayIsInTheFile)
{
    constexpr int kYieldMs = 1200;
    const int yieldBefore = SaveWait::yieldMs();
    SaveWait::setYieldMs(kYieldMs);
    struct YieldBack {
        int ms;
        ~YieldBack() { SaveWait::setYieldMs(ms); }
    } yieldBack{yieldBefore};
    DBTerminate();
    // The other PC's save waits patiently (its turn a sixth short of kYieldMs), then asks reports to give way.
    SavingProcess otherClerk(dbPath(), 2);
    ASSERT_TRUE(DBConnect(dbPath(), QString()));
    Counter other(dbPath());
    const quint64 gaveWayBefore = LongReads::timesGivenWay();
    bool gaveWay = false;
    long ownSave = -1;
    qint64 seenAtTheSave = -1;
    DBReadOneState([&] {
        if (ownSave >= 0)
            return;
        ASSERT_TRUE(otherClerk.save());
        // A thread of the report reads on until the report gives way (its statement is interrupted).
        std::vector<std::unique_ptr<DBReadConnection>> connections = DBReadConnection::take(1);
        ASSERT_EQ(1u, connections.size());
        QElapsedTimer clock;
        clock.start();
        try {
            connections[0]->queryRows(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)"
                                                     " SELECT x FROM c, (SELECT name FROM sqlite_master LIMIT 1)"),
                                      {}, [&](const QueryRow&) {
                                          if (clock.elapsed() > 20000)
                                              throw std::runtime_error("the report was never asked to give way");
                                      });
        } catch (const AppError&) {
        }
        gaveWay = LongReads::timesGivenWay() != gaveWayBefore;
        // The clerk saves now, from the event loop, while the report gives way.
        QTimer::singleShot(0, [&] {
            try {
                save();
                ownSave = 0;
            } catch (const AppError& error) {
                ownSave = error.number();
            }
            seenAtTheSave = other.rows("saves");
        });
        QCoreApplication::processEvents();
    });
    EXPECT_TRUE(gaveWay) << "the report did not give way";
    EXPECT_EQ(0, ownSave) << "the clerk's save was refused";
    EXPECT_TRUE(otherClerk.saved()) << "the other PC's save failed";
    EXPECT_EQ(2, seenAtTheSave) << "another connection does not see the clerk's save when it returns";
    EXPECT_FALSE(DBInTransaction()) << "a transaction was left open on the program's connection";
    save();
    EXPECT_EQ(3, other.rows("saves")) << "the next save is not in the file";
}

/// A save of another PC that waits, and which PC's report looks at it first.
struct WaitingSaver {
    const char* name;
    bool frozen;
    bool firstLookHere;
};

// A report about to begin lets the saves of other PCs that wait commit first, for a second at most. A PC
// frozen while its save waits holds up one report for that second, not every report on every PC: its mark
// is seen standing, by this PC or by another whose report looked first, and passed over from then on. A
// save whose PC runs on is let go first by every report.
TEST_P(ReadOneStateTest, ASaverFrozenWhileItWaitsHoldsUpOneReportAndALiveOneEveryReport)
{
    const WaitingSaver savers[] = {
        {"a saver frozen while it waits, seen first by this PC", true, true},
        {"a saver frozen while it waits, seen first by another PC", true, false},
        {"a saver that waits on", false, true},
    };
    for (const WaitingSaver& saver : savers) {
        SCOPED_TRACE(saver.name);
        DBTerminate();
        WaitingSaverProcess waiting(dbPath());
        ASSERT_TRUE(waiting.waiting() && (!saver.frozen || waiting.stop())) << "the other PC's save did not wait";
        bool firstWaited = false;
        std::unique_ptr<ProcessHoldingLocks> otherReport;
        if (saver.firstLookHere) {
            ASSERT_TRUE(DBConnect(dbPath(), QString()));
            firstWaited = LongReads::letWaitingSaversGo(DBNativeHandle());
        } else {
            // Another PC's report looks first, and that PC runs on.
            otherReport = std::make_unique<ProcessHoldingLocks>(
                [database = dbPath()] {
                    return DBConnect(database, QString()) && LongReads::letWaitingSaversGo(DBNativeHandle());
                },
                [] { ::pause(); });
            firstWaited = otherReport->locked();
            ASSERT_TRUE(DBConnect(dbPath(), QString()));
        }
        EXPECT_TRUE(firstWaited) << "the first report did not let the waiting save go first";
        EXPECT_EQ(!saver.frozen, LongReads::letWaitingSaversGo(DBNativeHandle())) << "the next report on this PC";
    }
}

INSTANTIATE_TEST_SUITE_P(Locks, ReadOneStateTest, LockAnswers::everyWay(), LockAnswers::name);

}  // namespace
