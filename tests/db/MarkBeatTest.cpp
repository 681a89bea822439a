// A report's mark on the readers' file moves while its process reads, however long one read takes (a page
// that a slow disk or share is seconds in answering costs the process no processor time), and stands while
// the process does not read: frozen, even in the middle of a slow read, waiting for another PC's lock in
// the engine's busy wait, or blocked in something else. Another PC's save judges the report by it.
#include <unistd.h>

#include <QElapsedTimer>
#include <QTest>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "core/AppError.h"
#include "db/EngineFiles.h"
#include "db/LongReads.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"
#include "support/LockAnswers.h"
#include "support/LockingProcess.h"

namespace {

/// The pipes through which the report's process tells that its read is under way, and is told to go on.
int s_readBegun[2] = {-1, -1};
int s_goOn[2] = {-1, -1};

void waitForTheWord()
{
    char word = 0;
    if (::read(s_goOn[0], &word, 1) != 1)
        ::_exit(4);
}

/// The slow disk of the report's process: a read of the database file is answered once the test says so.
void answerWhenTold()
{
    const char byte = 1;
    if (::write(s_readBegun[1], &byte, 1) != 1)
        ::_exit(3);
    waitForTheWord();
}

/// What the report's process does once it has begun to read.
enum class Meanwhile {
    /// Works out figures (keeps a core busy).
    Works,
    /// Waits for a read of the database file that the disk answers only when the test says so.
    ReadsSlowly,
    /// Waits in the engine for the lock that another PC's save holds, read after read, from the test's word on.
    WaitsForALock,
    /// Is blocked in something other than reading (a window of its own, say).
    Sleeps,
};

/// A report of another PC in a process of its own that marks its reads and reads once, then does as told.
class Report : public ProcessHoldingLocks {
public:
    Report(const QString& database, Meanwhile meanwhile)
        : ProcessHoldingLocks(
            [database] {
                if (!DBConnect(database, QString(), false, false))
                    return false;
                new LongReads::Hold(DBNativeHandle(), LongReads::Mark::Reads);  // held until the process ends
                DBGetValue(QStringLiteral("SELECT count(*) FROM saves"));
                return true;
            },
            [meanwhile] {
                volatile unsigned long work = 0;
                switch (meanwhile) {
                case Meanwhile::Works:
                    for (;;)
                        work = work + 1;
                case Meanwhile::ReadsSlowly:
                    EngineFiles::slowReadsForTests(answerWhenTold);
                    DBGetValue(QStringLiteral("SELECT count(*) FROM saves"));
                    EngineFiles::slowReadsForTests(nullptr);
                    break;
                case Meanwhile::WaitsForALock:
                    // As the program waits for a lock: the busy time-out, then again.
                    SetDBBusyTimeout(3000);
                    waitForTheWord();
                    for (;;) {
                        try {
                            DBExecute(QStringLiteral("SELECT count(*) FROM saves"), {},
                                      DBExecOption::Raise | DBExecOption::NoMessage);
                        } catch (const AppError&) {
                        }
                    }
                case Meanwhile::Sleeps: break;
                }
                ::pause();
            })
    {
    }
};

class MarkBeatTest : public DbFixture, public LockAnswers {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE saves (n INTEGER)"));
        ASSERT_EQ(0, ::pipe(s_readBegun));
        ASSERT_EQ(0, ::pipe(s_goOn));
    }
    void TearDown() override
    {
        for (int* pipe : {s_readBegun, s_goOn}) {
            ::close(pipe[0]);
            ::close(pipe[1]);
        }
        DbFixture::TearDown();
    }

    static void tellTheReportToGoOn()
    {
        const char word = 1;
        EXPECT_EQ(1, ::write(s_goOn[1], &word, 1));
    }

    /// What this PC's looks at the reports' marks find over `ms` milliseconds, or until a mark stands.
    LongReads::OthersReports lookFor(int ms)
    {
        LongReads::OthersReports seen;
        QElapsedTimer clock;
        clock.start();
        while (!seen.standing && clock.elapsed() < ms) {
            const LongReads::OthersReports now = LongReads::othersReports(DBNativeHandle());
            seen.working = seen.working || now.working;
            seen.standing = now.standing;
            QTest::qWait(5);
        }
        return seen;
    }
};

/// How the report's process spends its time, and whether its mark is to be seen standing.
struct Case {
    const char* name;
    Meanwhile meanwhile;
    bool frozen;
    bool stands;
};

// Another PC that looks at the report's mark for twice as long as a mark may stand finds it moving
// while the report's process works or waits for its disk (before, a read that took seconds was taken for a
// stopped report, whose reads another PC's save then shut out), and finds it standing within a few seconds
// when the process does not read: frozen (in the middle of a slow read too), waiting for another PC's lock,
// or blocked elsewhere.
TEST_P(MarkBeatTest, AReportsMarkMovesWhileItsProcessReadsHoweverLongOneReadTakesAndStandsOtherwise)
{
    const Case cases[] = {
        {"a report that works out its figures", Meanwhile::Works, false, false},
        {"a report whose read the disk takes seconds to answer", Meanwhile::ReadsSlowly, false, false},
        {"a report frozen in the middle of a slow read", Meanwhile::ReadsSlowly, true, true},
        {"a report frozen while it works", Meanwhile::Works, true, true},
        {"a report waiting for another PC's lock", Meanwhile::WaitsForALock, false, true},
        {"a report blocked in something other than reading", Meanwhile::Sleeps, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Processes start while this one has no connection: a forked process must not share it.
        DBTerminate();
        Report report(dbPath(), c.meanwhile);
        ASSERT_TRUE(report.locked()) << "the report did not begin to read";
        std::unique_ptr<SlowSaveProcess> save;
        if (c.meanwhile == Meanwhile::WaitsForALock) {
            save = std::make_unique<SlowSaveProcess>(dbPath());
            ASSERT_TRUE(save->locked());
        }
        if (c.meanwhile == Meanwhile::ReadsSlowly) {
            char byte = 0;
            ASSERT_EQ(1, ::read(s_readBegun[0], &byte, 1)) << "the slow read did not begin";
        }
        if (c.frozen) {
            ASSERT_TRUE(report.stop());
        }
        ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
        if (save) {
            ASSERT_TRUE(save->hold()) << "the other PC's save did not take the lock";
            tellTheReportToGoOn();
        }
        const LongReads::OthersReports seen = lookFor(c.stands ? 20000 : 2 * LongReads::kMarkStandsMs);
        EXPECT_EQ(c.stands, seen.standing);
        if (!c.stands) {
            EXPECT_TRUE(seen.working) << "the mark was not seen to move";
        }
        if (c.meanwhile == Meanwhile::ReadsSlowly && !c.frozen)
            tellTheReportToGoOn();
    }
}

INSTANTIATE_TEST_SUITE_P(Locks, MarkBeatTest, LockAnswers::everyWay(), LockAnswers::name);

}  // namespace
