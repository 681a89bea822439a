// A long read made in statements of a moment each, over a slow disk (every page read takes 10 ms on the
// program's clock): no statement holds the file much longer than its time, counted from the lock it took,
// whatever its first rows cost; every row is read once, in order; a statement stops only before a row the read
// can go on from; and a statement whose time is up before its first row gives way to one with more time, so
// that the read comes to its end.
#include <QDateTime>
#include <memory>
#include <vector>

#include "core/Clock.h"
#include "db/DBReadRun.h"
#include "db/QueryRow.h"
#include "db/SteppedRead.h"
#include "db/modMDB_Func.h"
#include "support/DbFixture.h"
#include "support/WriteFaultVfs.h"

namespace {

constexpr qint64 kPageMs = 10;
constexpr int kRows = 3000;

class SteppedReadTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // Rows of a few hundred bytes: ten a page. Every tenth row begins a group of ten.
        exec(QStringLiteral("CREATE TABLE walk (k INTEGER PRIMARY KEY, tail INTEGER, pad TEXT)"));
        exec(QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1)"
                            " INSERT INTO walk SELECT k, k > %1 - 40, printf('%400d', k) FROM n")
                 .arg(kRows));
        m_vfs = std::make_unique<WriteFaultVfs>();
        DBTerminate();
        ASSERT_TRUE(DBConnect(dbPath(), QString()));
        Clock::setNow(QDateTime(QDate(2024, 7, 1), QTime(9, 0)));
    }
    void TearDown() override
    {
        Clock::reset();
        DBTerminate();
        m_vfs.reset();
        DbFixture::TearDown();
    }

    /// How a stepped read went: its rows' keys, its statements' ends, the last key each statement that stopped
    /// took, the longest any held the file.
    struct Read {
        std::vector<qint64> keys;
        std::vector<DBSteppedRead::Ended> ends;
        std::vector<qint64> stoppedAfter;
        qint64 longestHoldMs = 0;
    };

    /// Reads the rows `where` finds in steps, after the last row read, a row of a new group of ten being a
    /// place to go on from where `groups` (every row else); every statement's pages read from the disk.
    Read read(const QString& where, bool groups)
    {
        Read read;
        DBSteppedRead stepped;
        qint64 after = 0;
        m_vfs->slowReads(kPageMs);
        m_vfs->longestHoldSinceLast();
        OtherPc other(dbPath());
        for (int statements = 0; statements < 1000; ++statements) {
            // Another PC's save first: the engine reads the file's pages anew.
            other.exec("UPDATE options SET optvalue = optvalue WHERE optname = 'dbver'");
            const DBSteppedRead::Ended ended = stepped.statement(
                QStringLiteral("SELECT k FROM walk WHERE k > ? AND ") + where + QStringLiteral(" ORDER BY k"), {after},
                [&](const QueryRow& row) { return !groups || row.fieldInteger(0) % 10 == 1; },
                [&](const QueryRow& row) { read.keys.push_back(row.fieldInteger(0)); });
            read.ends.push_back(ended);
            if (ended == DBSteppedRead::Ended::Stopped)
                read.stoppedAfter.push_back(read.keys.back());
            if (!read.keys.empty())
                after = read.keys.back();
            if (ended == DBSteppedRead::Ended::Done)
                break;
        }
        read.longestHoldMs = m_vfs->longestHoldSinceLast();
        m_vfs->slowReads(0);
        return read;
    }

    std::unique_ptr<WriteFaultVfs> m_vfs;
};

std::vector<qint64> keysFrom(qint64 first, qint64 last)
{
    std::vector<qint64> keys;
    for (qint64 k = first; k <= last; ++k)
        keys.push_back(k);
    return keys;
}

TEST_F(SteppedReadTest, EachStatementHoldsTheFileForItsTimeAndTheReadComesToItsEnd)
{
    struct Case {
        const char* name;
        QString where;
        bool groups;
        std::vector<qint64> keys;
        /// Whether the first statement's time is up before its first row.
        bool firstInterrupted;
    };
    const Case cases[] = {
        {"rows from the first page on", QStringLiteral("1"), false, keysFrom(1, kRows), false},
        {"rows in groups", QStringLiteral("1"), true, keysFrom(1, kRows), false},
        {"the first row behind hundreds of pages", QStringLiteral("tail"), false, keysFrom(kRows - 39, kRows), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = read(c.where, c.groups);
        EXPECT_EQ(c.keys, r.keys);
        ASSERT_FALSE(r.ends.empty());
        EXPECT_EQ(DBSteppedRead::Ended::Done, r.ends.back());
        EXPECT_EQ(c.firstInterrupted, r.ends.front() == DBSteppedRead::Ended::Interrupted);
        for (const qint64 last : r.stoppedAfter)
            EXPECT_TRUE(!c.groups || last % 10 == 0) << "a statement stopped in a group, after " << last;
        if (!c.firstInterrupted) {
            EXPECT_GT(r.ends.size(), 10u) << "the read was not made in steps";
            // Its time, the pages read before the engine first looks at the time (the file's first page and the
            // tree down to the first row) and the page of the row read when the time was up.
            EXPECT_LE(r.longestHoldMs, DBReadRuns::stepMs() + 6 * kPageMs);
        }
    }
}

}  // namespace

namespace {

// A settling run whose work reads in one statement (no stepping of its own, no look at the time): over a slow
// disk the statement is interrupted once the run's time is up, the run lets the file go, and the work is read
// again without the lock, which counts where nothing was saved meanwhile.
TEST_F(SteppedReadTest, EveryReadOfASettlingRunKeepsToTheRunsTime)
{
    OtherPc other(dbPath());
    int runs = 0;
    qint64 total = 0;
    m_vfs->slowReads(kPageMs);
    DBReadOneState([&] {
        ++runs;
        total = DBGetValue(QStringLiteral("SELECT sum(length(pad)) FROM walk")).toLongLong();
        if (runs == 1)
            other.exec("UPDATE walk SET pad = 'x' WHERE k = 1");
    });
    m_vfs->slowReads(0);
    const DBReadRuns::Stats stats = DBReadRuns::lastStats();
    EXPECT_EQ(1, stats.settlingRuns);
    EXPECT_EQ(2, stats.freeRuns) << "the settling run read on past its time";
    EXPECT_EQ(400 * (kRows - 1) + 1, total);
}

}  // namespace
