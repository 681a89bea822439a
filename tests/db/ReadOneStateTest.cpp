// A save that the user makes on this PC while a report reads one committed state (the progress window
// lets the event loop run between the report's steps): it is in the file, for every other connection,
// as soon as it returns, and stays there whatever the report's run does afterwards, also when that run
// holds the read lock on the program's connection and on read connections of other threads.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "db/DBReadRun.h"
#include "db/DBTransaction.h"
#include "db/KeptRows.h"
#include "db/SchemaRegistry.h"
#include "db/TableChanges.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"
#include "support/LockAnswers.h"
#include "support/LockingProcess.h"
#include "support/StatementRecorder.h"

namespace {

/// A second connection to the file, as another PC's, that counts rows; it waits for a lock in its way up to
/// `busyTimeoutMs`.
class Counter {
public:
    explicit Counter(const QString& path, int busyTimeoutMs = 0)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_busy_timeout(m_db, busyTimeoutMs);
    }
    ~Counter() { sqlite3_close(m_db); }
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;
    /// The table's rows; -1 where the count failed. A count that another PC's saves kept out past the busy
    /// time-out (a plain reader waits in the engine, whose pauses a PC that saves again and again may outrun)
    /// is tried again, for half a minute in all.
    qint64 rows(const char* table)
    {
        QElapsedTimer since;
        since.start();
        for (;;) {
            sqlite3_stmt* stmt = nullptr;
            const QByteArray sql = QByteArray("SELECT count(*) FROM ") + table;
            qint64 count = -1;
            int rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr);
            if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
                count = sqlite3_column_int64(stmt, 0);
            sqlite3_finalize(stmt);
            if (count >= 0 || (rc & 0xff) != SQLITE_BUSY || since.elapsed() > 30000)
                return count;
        }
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

/// Where the save is made: in the first run, which holds no lock, or in the settling run, which holds it
/// after another PC's save spoilt the first.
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

// Another PC saves again and again while this PC's report reads (on a thread's read connection, as the fee
// runs read), and the clerk of this PC saves from the event loop in the middle of the report: no statement
// of the clerk's save is refused for the report's sake, the save is in the file when it returns, and the
// report ends, its run that counts reading one state.
TEST_P(ReadOneStateTest, AClerksSaveDuringThisPcsReportWhileAnotherPcSavesOnIsInTheFileAndTheReportEnds)
{
    DBTerminate();
    // Each save of the other PC adds a row; a save kept out past its busy time-out is simply made again.
    const ProcessHoldingLocks otherPc([database = dbPath()] { return DBConnect(database, QString()); },
                                      [] {
                                          try {
                                              DBTransaction transaction;
                                              DBExecute(QStringLiteral("INSERT INTO other (n) VALUES (1)"), {},
                                                        DBExecOption::Raise | DBExecOption::NoMessage);
                                              transaction.commit();
                                          } catch (const AppError&) {
                                          }
                                      });
    ASSERT_TRUE(otherPc.locked()) << "the other PC did not connect";
    ASSERT_TRUE(DBConnect(dbPath(), QString()));
    // It reads past the other PC's commits, as a PC's reads wait for them.
    Counter other(dbPath(), 2000);
    QElapsedTimer clock;
    clock.start();
    qint64 othersSaves = 0;
    // A loaded machine may start the other process slowly: the wait ends at its first save.
    while (othersSaves <= 0 && clock.elapsed() < 60000)
        othersSaves = other.rows("other");
    ASSERT_GT(othersSaves, 0) << "the other PC does not save";
    long ownSave = -1;
    qint64 seenAtTheSave = -1;
    struct Seen {
        qint64 otherFirst = -1;
        qint64 otherLast = -1;
        qint64 saves = -1;
    } lastRun;
    DBReadOneState([&] {
        std::vector<std::unique_ptr<DBReadConnection>> connections = DBReadConnection::take(1);
        ASSERT_EQ(1u, connections.size());
        const auto count = [&](const QString& table) {
            qint64 rows = -1;
            connections[0]->queryRows(QStringLiteral("SELECT count(*) FROM ") + table, {},
                                      [&rows](const QueryRow& row) { rows = row.fieldInteger(0); });
            return rows;
        };
        Seen seen;
        seen.otherFirst = count(QStringLiteral("other"));
        if (ownSave < 0) {
            // The clerk saves while the progress window lets the event loop run.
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
        }
        seen.saves = count(QStringLiteral("saves"));
        seen.otherLast = count(QStringLiteral("other"));
        lastRun = seen;
    });
    EXPECT_EQ(0, ownSave) << "the clerk's save was refused";
    EXPECT_EQ(1, seenAtTheSave) << "another connection does not see the clerk's save when it returns";
    EXPECT_EQ(1, lastRun.saves) << "the report's run that counts does not read the clerk's save";
    EXPECT_EQ(lastRun.otherFirst, lastRun.otherLast) << "the report's run that counts read two states";
    EXPECT_FALSE(DBInTransaction()) << "a transaction was left open on the program's connection";
    save();
    EXPECT_EQ(2, other.rows("saves")) << "the next save is not in the file";
}

class KeptRowsTest : public DbFixture {};

// A statement of a report's reads whose tables count their writes: the settling run after another PC's save
// to another table hands on the rows the first run read, each field as the engine gave it (integer, real,
// text, blob, null), without reading the file again; after a write to one of its tables (or in a run
// that comes after a write) it reads the file and gives the new rows. What is kept on the disk meanwhile
// is encrypted: no text of the rows stands in it.
TEST_F(KeptRowsTest, ASettlingRunTakesTheRowsOfTablesNotWrittenSince)
{
    const QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporary.path().toUtf8());
    struct PutBack {
        QByteArray tmpdir;
        ~PutBack() { tmpdir.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmpdir); }
    } putBack{tmpdir};
    // The files kept in the temporary folder, read while the settling run goes on.
    const auto keptBytes = [&temporary] {
        QByteArray all;
        QDirIterator files(temporary.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    };
    // Tables of the program's schema: the counts' triggers count their writes.
    for (const char* name : {"kept_source", "elsewhere"}) {
        TableDef table{QString::fromLatin1(name), QString(), 0, {KeyColumn(QStringLiteral("k"))}, {}, {}};
        SchemaRegistry::add(table);
    }
    exec(QStringLiteral("CREATE TABLE kept_source (k INTEGER PRIMARY KEY, i INTEGER, r REAL, t TEXT, b BLOB, n TEXT)"));
    exec(QStringLiteral("CREATE TABLE elsewhere (k INTEGER PRIMARY KEY, n INTEGER)"));
    for (const TriggerDef& trigger : SchemaRegistry::find(QLatin1String(TableChanges::kTable))->triggers)
        if (trigger.name.startsWith(QLatin1String("kept_source")) || trigger.name.startsWith(QLatin1String("elsewhere")))
            exec(trigger.sql);
    exec(QStringLiteral("INSERT INTO kept_source VALUES (1, 7, 2.5, '가나', x'00ff', NULL), (2, -3, 0.125, '', x'', NULL)"));
    const QString sql = QStringLiteral("SELECT i, r, t, b, n FROM kept_source WHERE k >= ? ORDER BY k");
    const auto picture = [&](const QueryRow& row) {
        return QStringLiteral("%1 %2 %3 %4 %5 %6|")
            .arg(int(row.fieldKind(0)))
            .arg(row.fieldInteger(0))
            .arg(row.fieldReal(1))
            .arg(row.fieldText(2), QString::fromLatin1(row.fieldBlob(3).toByteArray().toHex()))
            .arg(row.fieldIsNull(4) ? QStringLiteral("null") : row.fieldText(4));
    };
    OtherPc otherPc(dbPath());
    struct Case {
        const char* name;
        const char* otherSave;
        bool readAgain;
    };
    for (const Case c : {Case{"a save to another table", "INSERT INTO elsewhere (n) VALUES (1)", false},
                         Case{"a save to the statement's table", "UPDATE kept_source SET i = i + 1 WHERE k = 2", true},
                         // Another tool drops the trigger that counts the table's changes, and changes it: the count stays.
                         Case{"the table's count's trigger dropped, then a save to it",
                              "DROP TRIGGER kept_source_change_update; UPDATE kept_source SET i = i + 1 WHERE k = 2", true}}) {
        SCOPED_TRACE(c.name);
        std::vector<QString> shown;
        std::vector<int> reads;
        int run = 0;
        DBReadOneState([&] {
            ++run;
            QString rows;
            int read = 0;
            {
                const StatementRecorder recorded;
                EXPECT_EQ(2, DBQueryRowsKept(sql, {1}, [&](const QueryRow& row) { rows += picture(row); }));
                read = int(recorded.statements.filter(QStringLiteral("FROM kept_source")).size());
            }
            if (run == 2 && !c.readAgain) {
                const QByteArray kept = keptBytes();
                EXPECT_FALSE(kept.isEmpty()) << "nothing kept on the disk";
                EXPECT_FALSE(kept.contains(QStringLiteral("가나").toUtf8())) << "a kept text stands in the clear";
                EXPECT_FALSE(kept.contains("SQLite format 3")) << "a kept store is a plain database";
            }
            shown.push_back(rows);
            reads.push_back(read);
            if (run == 1)
                otherPc.exec(c.otherSave);
        });
        ASSERT_EQ(2, run);
        EXPECT_EQ(1, reads[0]);
        EXPECT_EQ(c.readAgain ? 1 : 0, reads[1]) << "the settling run read the statement";
        QString expected;
        DBQueryRows(sql, {1}, [&](const QueryRow& row) { expected += picture(row); });
        EXPECT_EQ(expected, shown[1]);
        EXPECT_EQ(c.readAgain, shown[0] != shown[1]);
    }
}

// The ranges of a long read cover every key from the least to the greatest, in order, none wider than asked,
// whatever the keys: none in an empty table, one key, a span that is an exact multiple, keys far apart up to
// the greatest the engine allows.
TEST_F(KeptRowsTest, KeyRangesCoverTheKeysInOrder)
{
    exec(QStringLiteral("CREATE TABLE ranged (k INTEGER PRIMARY KEY)"));
    struct Case {
        const char* name;
        std::vector<qint64> keys;
        qint64 perRange;
        std::vector<std::pair<qint64, qint64>> ranges;
    };
    const qint64 greatest = std::numeric_limits<qint64>::max();
    const Case cases[] = {
        {"empty", {}, 10, {}},
        {"one key", {5}, 10, {{5, 5}}},
        {"an exact multiple", {1, 20}, 10, {{1, 10}, {11, 20}}},
        {"a rest", {-3, 9}, 5, {{-3, 1}, {2, 6}, {7, 9}}},
        {"up to the greatest key", {greatest - 4, greatest}, 3, {{greatest - 4, greatest - 2}, {greatest - 1, greatest}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM ranged"));
        for (const qint64 key : c.keys)
            exec(QStringLiteral("INSERT INTO ranged (k) VALUES (?)"), {key});
        EXPECT_EQ(c.ranges, DBKeyRanges(QStringLiteral("ranged"), QStringLiteral("k"), c.perRange));
    }
}

class ReadsDoneTest : public DbFixture {};

/// The count of a table as the program's connection reads it.
qint64 countOf(const char* table)
{
    return DBGetValue(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toLongLong();
}

// A settling run lets the file go where its work says it has read everything: another PC's save goes
// through, without waiting, while the work goes on, and the run shows the state it read. A read after that
// point (a fault of the work) is watched for: where nothing was saved since, the run counts all the same
// (it read one state); where another PC saved since, it read two, and the run is made again holding the
// file to its end, which that PC's save then waits for.
TEST_F(ReadsDoneTest, ASettlingRunLetsTheFileGoWhenItsReadsAreDoneAndAReadAfterThatIsMadeAgain)
{
    exec(QStringLiteral("CREATE TABLE saves (n INTEGER)"));
    exec(QStringLiteral("CREATE TABLE other (n INTEGER)"));
    OtherPc otherPc(dbPath());
    otherPc.exec("PRAGMA busy_timeout = 0");
    struct Case {
        const char* name;
        bool readAfter;
        bool saveAfter;
        int runs;
        /// How the other PC's saves after the reads went, one for each settling run.
        std::vector<int> saves;
        /// The reads after readsDone watched: of the first run and of a settling run that let the file go
        /// (one that holds the file to its end reads in its transaction).
        int readsAfterDone;
    };
    const Case cases[] = {
        {"work alone after the reads", false, true, 2, {SQLITE_OK}, 0},
        {"a read after the reads, nothing saved since", true, false, 2, {}, 2},
        {"a read after the reads, another PC's save since", true, true, 3, {SQLITE_OK, SQLITE_BUSY}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM saves"));
        int run = 0;
        qint64 first = -1;
        qint64 second = -1;
        std::vector<int> saves;
        DBReadOneState([&] {
            ++run;
            first = countOf("saves");
            if (run == 1)
                otherPc.exec("INSERT INTO other (n) VALUES (1)");  // spoils the run without the lock
            DBReadRuns::readsDone();
            if (c.saveAfter && DBReadRuns::current() == DBReadRuns::Run::Settling)
                saves.push_back(otherPc.tryExec("INSERT INTO saves (n) VALUES (1)"));
            second = c.readAfter ? countOf("saves") : first;
        });
        EXPECT_EQ(c.runs, run);
        EXPECT_EQ(first, second) << "the figures are of one state";
        EXPECT_EQ(c.saves, saves);
        const DBReadRuns::Stats stats = DBReadRuns::lastStats();
        EXPECT_EQ(c.runs - 1, stats.settlingRuns);
        EXPECT_EQ(c.readsAfterDone, stats.readsAfterDone);
    }
}

INSTANTIATE_TEST_SUITE_P(Locks, ReadOneStateTest, LockAnswers::everyWay(), LockAnswers::name);

}  // namespace
