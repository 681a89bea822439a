// How long the program's connection waits for a lock that another PC holds: every wait is measured from
// its own start, also a wait of a call into the engine that runs no statement (a backup step), however
// long an earlier wait of the connection took.
#include <sqlite3.h>

#include <chrono>
#include <optional>

#include <gtest/gtest.h>

#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"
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
    sqlite3* copy = SqliteSupport::openConnection(folder().filePath(QStringLiteral("copy.mdb")), QString(), false, true,
                                                  kTimeoutMs);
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

INSTANTIATE_TEST_SUITE_P(Locks, LockWaitsTest, LockAnswers::bothWays(), LockAnswers::name);

}  // namespace
