// A save that meets another PC's lock in the program (its window installed as the wait notice): it waits
// for as long as the other PC needs, past the busy time-out, tells the notice how long it has waited, and
// goes through; or the user stops it, and nothing of it is stored. A commit that waits keeps what it is
// to commit, and does not keep other PCs' readers out while another PC's report reads. Without a notice a
// save waits the busy time-out and is refused, as before.
#include <sqlite3.h>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "core/WaitNotice.h"
#include "db/DBErrors.h"
#include "db/DBTransaction.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"
#include "support/LockingProcess.h"

namespace {

/// A notice that records the waits it is told of and answers as the test says.
class ScriptedNotice final : public WaitNotice {
public:
    /// Called with how long the save has waited; its answer goes back to the save.
    std::function<bool(qint64 waitedMs)> answer = [](qint64) { return true; };
    qint64 longest = -1;
    int overs = 0;
    bool waiting(qint64 waitedMs) override
    {
        longest = std::max(longest, waitedMs);
        return answer(waitedMs);
    }
    void over() override { ++overs; }
};

class SaveWaitTest : public DbFixture {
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

TEST_F(SaveWaitTest, ASaveWaitsForAnotherPcPastTheBusyTimeOutAndGoesThrough)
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

TEST_F(SaveWaitTest, ASaveThatTheUserStopsStoresNothing)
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

// Another PC's report that reads with the read lock held says so: a save that waits for it does not ask
// for the lock meanwhile (which would keep every new reader out), so that a third PC's plain reads go on;
// it commits once the report is done.
TEST_F(SaveWaitTest, ASaveThatWaitsForAnotherPcsReportLetsTheOtherPcsReadMeanwhile)
{
    OtherPc report(dbPath());
    report.exec("BEGIN; SELECT count(*) FROM saves");
    std::optional<LockingProcess> announced;
    announced.emplace(dbPath() + QStringLiteral("-readers"), F_RDLCK, 0, 1);
    ASSERT_TRUE(announced->locked()) << "the report's PC could not say that it reads";
    OtherPc third(dbPath());
    int reads = 0;
    int readsRefused = 0;
    m_notice.answer = [&](qint64 waitedMs) {
        ++reads;
        if (third.tryExec("SELECT count(*) FROM saves") != SQLITE_OK)
            ++readsRefused;
        if (announced && waitedMs >= 10 * DBBusyTimeout()) {
            report.exec("COMMIT");
            announced.reset();
        }
        return true;
    };
    EXPECT_EQ(0, save());
    EXPECT_EQ(1, saved());
    EXPECT_GT(reads, 0);
    EXPECT_EQ(0, readsRefused) << "the waiting save kept the third PC's reads out";
}

// While the notice lets the event loop run, no other statement starts on the program's connection (its
// save waits below on the call stack).
TEST_F(SaveWaitTest, NoOtherStatementStartsWhileASaveWaits)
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

TEST_F(SaveWaitTest, WithoutANoticeASaveIsRefusedAfterTheBusyTimeOut)
{
    setWaitNotice(nullptr);
    OtherPc other(dbPath());
    other.exec("BEGIN IMMEDIATE");
    EXPECT_EQ(DBError::kLocked, save());
    other.exec("ROLLBACK");
    EXPECT_EQ(0, saved());
}

}  // namespace
