// How long the program's connection waits for a lock that another PC holds: every wait is measured from
// its own start, also a wait of a call into the engine that runs no statement (a backup step), however
// long an earlier wait of the connection took. A read that another PC's save keeps out of the file waits
// for that save for as long as it takes where the program shows the wait, and is refused after the busy
// time-out where nothing shows it.
#include <sqlite3.h>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "core/WaitNotice.h"
#include "db/DBErrors.h"
#include "db/DBReadRun.h"
#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"
#include "support/LockingProcess.h"
#include "support/LockAnswers.h"

namespace {

using Clock = std::chrono::steady_clock;

class LockWaitsTest : public DbFixture, public LockAnswers {};

// Two steps of a backup, each of them kept waiting by another PC's save for more than half the busy
// time-out: each waits its own time-out and copies its pages, the second as the first.
TEST_P(LockWaitsTest, EachStepOfABackupWaitsTheBusyTimeOutFromItsOwnStart)
{
    constexpr int kTimeoutMs = 1000;
    constexpr auto kHeld = std::chrono::milliseconds(600);
    exec(QStringLiteral("CREATE TABLE t (v BLOB)"));
    for (int i = 0; i < 8; ++i)
        exec(QStringLiteral("INSERT INTO t VALUES (randomblob(4000))"));
    SetDBBusyTimeout(kTimeoutMs);
    sqlite3* source = DBNativeHandle();
    sqlite3* copy =
        SqliteSupport::openConnection(folder().filePath(QStringLiteral("copy.mdb")), QString(), false, true, kTimeoutMs);
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
    ASSERT_NE(nullptr, backup);

    // The other PC ends its save once the wait has lasted kHeld.
    OtherPc other(dbPath());
    bool saving = false;
    std::optional<Clock::time_point> waitStart;
    SqliteSupport::setWhileBusy(source, [&] {
        if (!waitStart)
            waitStart = Clock::now();
        if (saving && Clock::now() - *waitStart >= kHeld) {
            other.exec("ROLLBACK");
            saving = false;
        }
    });
    int steps[2] = {-1, -1};
    for (int& step : steps) {
        other.exec("BEGIN EXCLUSIVE");
        saving = true;
        waitStart.reset();
        // A step runs no statement: its wait starts on a clock of its own only when told.
        SqliteSupport::newWait(source);
        SqliteSupport::newWait(copy);
        step = sqlite3_backup_step(backup, 1);
        if (saving) {
            other.exec("ROLLBACK");
            saving = false;
        }
    }
    SqliteSupport::setWhileBusy(source, {});
    sqlite3_backup_finish(backup);
    SqliteSupport::closeConnection(copy);

    EXPECT_EQ(SQLITE_OK, steps[0]);
    EXPECT_EQ(SQLITE_OK, steps[1]) << "the second step gave up before its own busy time-out";
}

/// A notice that calls `meanwhile` with how long the wait has lasted, and records what it is told.
class RecordingNotice final : public WaitNotice {
public:
    std::function<void(qint64 waitedMs)> meanwhile;
    std::vector<WaitCause> causes;
    qint64 longest = -1;
    bool waiting(qint64 waitedMs) override
    {
        longest = std::max(longest, waitedMs);
        meanwhile(waitedMs);
        return true;
    }
    void waitingFor(const WaitCause& cause) override { causes.push_back(cause); }
    void over() override {}
};

/// The rows of "saves" as a read counts them; `holdTheFile` makes the other PC hold the file (once).
struct SavesRead {
    const char* name;
    std::function<qint64(const std::function<void()>& holdTheFile)> count;
};

qint64 countOn(DBReadConnection& connection)
{
    qint64 count = -1;
    connection.queryRows(QStringLiteral("SELECT count(*) FROM saves"), {},
                         [&count](const QueryRow& row) { count = row.fieldInteger(0); });
    return count;
}

const SavesRead kReads[] = {
    {"a plain read",
     [](const std::function<void()>& holdTheFile) {
         holdTheFile();
         return DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toLongLong();
     }},
    {"a read of rows",
     [](const std::function<void()>& holdTheFile) {
         holdTheFile();
         qint64 count = -1;
         DBQueryRows(QStringLiteral("SELECT count(*) FROM saves"), {},
                     [&count](const QueryRow& row) { count = row.fieldInteger(0); });
         return count;
     }},
    // The other PC holds the file once the report's run has begun: the run reads on a thread of its own
    // first (whose wait shows nothing), then on the program's connection, and counts only when both read
    // the saved row.
    {"a report's run",
     [](const std::function<void()>& holdTheFile) {
         return DBReadOneStateOf([&holdTheFile] {
             std::vector<std::unique_ptr<DBReadConnection>> connections = DBReadConnection::take(1);
             holdTheFile();
             qint64 onTheThread = -1;
             std::exception_ptr failure;
             std::thread([&] {
                 try {
                     onTheThread = countOn(*connections.front());
                 } catch (...) {
                     failure = std::current_exception();
                 }
             }).join();
             if (failure)
                 std::rethrow_exception(failure);
             const qint64 here = DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toLongLong();
             return onTheThread == here ? here : -1;
         });
     }},
};

// Another PC's save (of a build that knows nothing of this build's waits) keeps the file past the busy
// time-out before it commits: each kind of read waits for it, shown to the user as the wait of a read for
// another PC's save, and then sees its row; with nothing to show the wait, the read is refused after the busy
// time-out as before.
TEST_P(LockWaitsTest, AReadWaitsForASlowSaveOfAnotherPcWhereTheWaitIsShown)
{
    constexpr int kTimeoutMs = 200;
    exec(QStringLiteral("CREATE TABLE saves (n INTEGER)"));
    for (const SavesRead& read : kReads) {
        SCOPED_TRACE(read.name);
        exec(QStringLiteral("DELETE FROM saves"));
        DBTerminate();
        SlowSaveProcess other(dbPath());
        ASSERT_TRUE(other.locked()) << "the other PC did not open the file";
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
        SetDBBusyTimeout(kTimeoutMs);
        // The report's read connection is open before the other PC holds the file, as between two reports.
        DBReadConnection::take(1);
        bool holding = false;
        const auto holdTheFile = [&] {
            if (!holding)
                holding = other.hold();
            ASSERT_TRUE(holding) << "the other PC did not begin its save";
        };

        const Clock::time_point start = Clock::now();
        EXPECT_THROW(read.count(holdTheFile), AppError) << "refused where no one sees the wait";
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(kTimeoutMs));
        ASSERT_TRUE(other.commit());
        exec(QStringLiteral("DELETE FROM saves"));
        holding = false;

        RecordingNotice notice;
        bool committed = false;
        notice.meanwhile = [&](qint64 waitedMs) {
            if (!committed && waitedMs >= 3 * kTimeoutMs)
                committed = other.commit();
        };
        WaitNotice* const before = setWaitNotice(&notice);
        qint64 seen = -1;
        try {
            seen = read.count(holdTheFile);
        } catch (const AppError& error) {
            ADD_FAILURE() << "the read failed: " << error.description().toStdString();
        }
        setWaitNotice(before);
        EXPECT_TRUE(committed) << "the read did not wait for the other PC's save";
        EXPECT_EQ(1, seen) << "the read did not see the save it waited for";
        EXPECT_GE(notice.longest, 3 * kTimeoutMs);
        const WaitCause told =
            notice.causes.empty() ? WaitCause{WaitCause::Waiter::Save, WaitCause::Other::Read} : notice.causes.back();
        EXPECT_EQ(WaitCause::Waiter::Read, told.waiter) << "the user is not told that a read waits";
        EXPECT_EQ(WaitCause::Other::Save, told.other) << "the user is not told that it waits for another PC's save";
    }
}

INSTANTIATE_TEST_SUITE_P(Locks, LockWaitsTest, LockAnswers::everyWay(), LockAnswers::name);

}  // namespace
