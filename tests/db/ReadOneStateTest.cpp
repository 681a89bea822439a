// A save that the user makes on this PC while a report reads one committed state (the progress window
// lets the event loop run between the report's steps): it is in the file, for every other connection,
// as soon as it returns, and stays there whatever the report's run does afterwards, also when that run
// holds the read lock on the program's connection and on read connections of other threads. Another PC's
// save that waits patiently waits for the report's reads instead of spoiling them.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "core/WaitNotice.h"
#include "db/DBReadRun.h"
#include "db/DBTransaction.h"
#include "db/LongReads.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"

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

class ReadOneStateTest : public DbFixture {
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
TEST_F(ReadOneStateTest, ASaveMadeWhileAReportReadsIsInTheFileAtOnceWhateverTheRunDoesAfter)
{
    for (const Case c : {Case{"in a run without the lock", 1}, Case{"in the last run, which holds the lock", 4}}) {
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
                if (run < 4 && run != c.runOfTheSave)
                    otherPc.exec("INSERT INTO other (n) VALUES (1)");  // spoils this run
                if (run != c.runOfTheSave)
                    return;
                heldTheLock = DBInTransaction();
                // In the last run a thread reads at the moment of the save, until it is stopped.
                std::atomic<bool> stop = false;
                std::thread reading;
                if (heldTheLock) {
                    std::atomic<bool> started = false;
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
            EXPECT_EQ(5, run);
            EXPECT_EQ(1, readInTheLastRun);
        }
        EXPECT_FALSE(DBInTransaction());
    }
}

/// A clerk at another PC who leaves the waiting window alone.
class PatientClerk final : public WaitNotice {
public:
    bool waiting(qint64) override { return true; }
    void over() override {}
};

// Another PC saves patiently (its waiting window installed) while this PC's report reads: its save waits
// until the report has read, rather than spoiling the report's run; then it is in the file.
TEST_F(ReadOneStateTest, AnotherPcsSaveThatWaitsPatientlyWaitsForTheReportAndSpoilsNoRun)
{
    int go[2];
    int committing[2];
    ASSERT_EQ(0, ::pipe(go));
    ASSERT_EQ(0, ::pipe(committing));
    DBTerminate();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(go[1]);
        ::close(committing[0]);
        SetDBBusyTimeout(3000);
        PatientClerk clerk;
        setWaitNotice(&clerk);
        char byte = 0;
        if (!DBConnect(dbPath(), QString()) || ::read(go[0], &byte, 1) != 1)
            ::_exit(2);
        try {
            DBTransaction transaction;
            DBExecute(QStringLiteral("INSERT INTO saves (n) VALUES (2)"), {}, DBExecOption::Raise | DBExecOption::NoMessage);
            if (::write(committing[1], &byte, 1) != 1)
                ::_exit(3);
            transaction.commit();
        } catch (const AppError&) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(go[0]);
    ::close(committing[1]);
    ASSERT_TRUE(DBConnect(dbPath(), QString()));
    Counter other(dbPath());
    int runs = 0;
    DBReadOneState([&] {
        ++runs;
        DBGetValue(QStringLiteral("SELECT count(*) FROM saves"));
        if (runs == 1) {
            char byte = 1;
            ASSERT_EQ(1, ::write(go[1], &byte, 1));
            ASSERT_EQ(1, ::read(committing[0], &byte, 1));
            // Until the other PC's commit waits (and says so) or has gone through.
            while (!LongReads::ofAnother(DBNativeHandle(), LongReads::Mark::SaveWaits) && other.rows("saves") == 0)
                std::this_thread::yield();
        }
        DBGetValue(QStringLiteral("SELECT count(*) FROM saves"));
    });
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(go[1]);
    ::close(committing[0]);
    EXPECT_EQ(1, runs) << "the other PC's save spoilt the report's run";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other PC's save failed";
    EXPECT_EQ(1, DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toLongLong());
}

}  // namespace
