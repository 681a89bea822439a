/*
 * Draws the next code of a numbered series from a real SQLite table, inserts rows under such
 * codes, and tries the transaction guard and the in-use check that stands before a deletion. The
 * next code is the highest stored one of the same length and prefix plus one, padded with zeros.
 * Failures show in two ways that the tests keep apart: a box in the message service with an empty
 * code or a zero count, or a thrown AppError. The tests share one connection and the table
 * bill_master, which is built anew for each test; a second connection plays another PC where locks
 * or keys matter.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "db/SideFileTexts.h"
#include "support/DbFixture.h"
#include "support/StatementRecorder.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "db/DBErrors.h"
#include "db/DBTransaction.h"
#include "db/modDBMS_comn.h"
#include "db/modMDB_Func.h"
#include "support/ScriptedMessageService.h"

namespace {

// Every test starts on an empty bill_master and with no recorded message, so row counts and box
// counts are the test's own.
class CodesTest : public DbFixture {
protected:
    void SetUp() override
    {
        // The base class goes first, since the statements below need its open database.
        DbFixture::SetUp();
        // The series is tried on a table of its own shape, not on the bills as the schema declares them.
        exec(QStringLiteral("DROP TABLE bill_master"));
        // In the fresh table the first stored row gets key 1, which CheckInUse below relies on
        // when it asks for billm_code 1.
        exec(QStringLiteral("CREATE TABLE bill_master (billm_code INTEGER PRIMARY KEY AUTOINCREMENT,"
                            " billm_serial TEXT COLLATE NOCASE DEFAULT '', billm_kind TEXT COLLATE NOCASE DEFAULT '')"));
        testMessages().clear();
    }
    // Adds one row per code, all of the same kind. Errors of the insert are left to exec.
    void store(const QStringList& codes, const QString& kind = {})
    {
        for (const QString& code : codes)
            exec(QStringLiteral("INSERT INTO bill_master (billm_serial, billm_kind) VALUES (?, ?)"), {code, kind});
    }
};

TEST_F(CodesTest, NextCodeTable)
{
    struct Case {
        const char* name;
        QStringList stored;
        qint16 length;
        QString prefix;
        QString expected;
    };
    // In the row with "0009" and "0003" the highest is 9, and 9 + 1 is padded to four digits as
    // "0010". With the prefix "20240305" and length 10 two digits are left to count: 02 is the
    // highest under that prefix, 2024030499 belongs to another day, and the next is 03. A prefix
    // that fills the whole length leaves no digits and comes back as it is. 18446744073709551615
    // is the largest unsigned 64-bit number, so its successor cannot be reached in such a type.
    const Case cases[] = {
        {"empty table, no prefix", {}, 2, {}, QStringLiteral("01")},
        {"zeros on the left survive", {QStringLiteral("0009"), QStringLiteral("0003")}, 4, {}, QStringLiteral("0010")},
        {"codes of another length or not numeric are ignored",
         {QStringLiteral("A1"), QStringLiteral("123"), QStringLiteral("07")},
         2,
         {},
         QStringLiteral("08")},
        {"only non-matching codes", {QStringLiteral("A1"), QStringLiteral("123")}, 2, {}, QStringLiteral("01")},
        {"empty table, date prefix", {}, 10, QStringLiteral("20240305"), QStringLiteral("2024030501")},
        {"date prefix counts on",
         {QStringLiteral("2024030501"), QStringLiteral("2024030502"), QStringLiteral("2024030499")},
         10,
         QStringLiteral("20240305"),
         QStringLiteral("2024030503")},
        {"prefix as long as the total", {QStringLiteral("x")}, 8, QStringLiteral("20240305"), QStringLiteral("20240305")},
        {"twenty-digit series",
         {QStringLiteral("00000000000000000041"), QStringLiteral("0000000041")},
         20,
         {},
         QStringLiteral("00000000000000000042")},
        {"twenty digits beyond a machine number",
         {QStringLiteral("18446744073709551615")},
         20,
         {},
         QStringLiteral("18446744073709551616")},
        {"a blank after the digits", {QStringLiteral("7 ")}, 2, {}, QStringLiteral("08")},
    };
    // An index on the code column, or on its length and the column, must not change what is found.
    const char* const indexes[] = {nullptr, "CREATE INDEX bill_serial ON bill_master (billm_serial)",
                                   "CREATE INDEX bill_serial ON bill_master (billm_serial) WHERE billm_serial <> ''",
                                   "CREATE INDEX bill_serial ON bill_master (length(billm_serial), billm_serial)"};
    // The null entry stands for the table without an index on the code, the plain case the others
    // must agree with.
    for (const char* index : indexes) {
        SCOPED_TRACE(index ? index : "no index");
        DBTransaction transaction;  // one write to disk per variant, not one per statement
        // The variants share one index name, so the one before has to go first. On the first round
        // there is none yet, hence IF EXISTS.
        exec(QStringLiteral("DROP INDEX IF EXISTS bill_serial"));
        if (index)
            exec(QString::fromUtf8(index));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Codes left from the case before would count in this one's series and shift the
            // result.
            exec(QStringLiteral("DELETE FROM bill_master"));
            store(c.stored);
            EXPECT_EQ(c.expected,
                      DBGetNewCode(QStringLiteral("bill_master"), QStringLiteral("billm_serial"), c.length, c.prefix));
        }
        // A guard that ends without a commit rolls its work back.
        transaction.commit();
    }
    EXPECT_TRUE(testMessages().records().empty());
}

// Gives the steps SQLite would take for a statement, one line for each, without running it. A
// statement that cannot be opened gives an empty list, which the caller has to check, since a loop
// over no lines would pass.
QStringList queryPlan(const QString& sql)
{
    Recordset rs;
    QStringList lines;
    if (DBOpenRecordset(rs, QStringLiteral("EXPLAIN QUERY PLAN ") + sql) < 0)
        return lines;
    for (; !rs.eof(); rs.moveNext())
        lines.append(rs.field("detail").toString());
    return lines;
}

// A new code must not read the whole table: with an index on the code column (or on its length and
// the column) the engine searches the index, also for a series with a prefix.
TEST_F(CodesTest, CodeQueryIsServedByAnIndexOnTheColumn)
{
    // Rows of both tested lengths and of the tested prefix, so that each series has something to
    // find.
    store({QStringLiteral("0000000007"), QStringLiteral("00000000000000000003"), QStringLiteral("2024030501")});
    struct Case {
        const char* index;
        qint16 length;
        QString prefix;
        const char* usedIndex;
    };
    // The last column is the part of the plan line that names the bounds used. Two bounds on the
    // code mean a narrow range is read, not the index from end to end; with the index on the
    // length, an equality on that expression comes first. SQLite uses a partial index only for a
    // query whose own condition implies the index's, so the rows with WHERE also show that the
    // query rules out empty codes.
    const Case cases[] = {
        {"CREATE INDEX bill_serial ON bill_master (billm_serial)", 10, {}, "(billm_serial>? AND billm_serial<?)"},
        {"CREATE INDEX bill_serial ON bill_master (billm_serial)", 10, QStringLiteral("20240305"),
         "(billm_serial>? AND billm_serial<?)"},
        // The unique indexes of the code columns cover the non-empty codes only.
        {"CREATE UNIQUE INDEX bill_serial ON bill_master (billm_serial) WHERE billm_serial <> ''",
         10,
         {},
         "(billm_serial>? AND billm_serial<?)"},
        {"CREATE UNIQUE INDEX bill_serial ON bill_master (billm_serial) WHERE billm_serial <> ''", 10, QStringLiteral("20240305"),
         "(billm_serial>? AND billm_serial<?)"},
        {"CREATE INDEX bill_serial ON bill_master (length(billm_serial), billm_serial)",
         20,
         {},
         "(<expr>=? AND billm_serial>? AND billm_serial<?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        exec(QStringLiteral("DROP INDEX IF EXISTS bill_serial"));
        exec(QString::fromUtf8(c.index));
        QStringList statements;
        {
            // The recorder lives for this one call only, so that creating the index and asking for
            // the plan are not among its statements.
            StatementRecorder recorder;
            DBGetNewCode(QStringLiteral("bill_master"), QStringLiteral("billm_serial"), c.length, c.prefix);
            statements = recorder.statements;
        }
        // One statement in all: a second query that read the table by another way would be caught
        // here.
        ASSERT_EQ(1, statements.size());
        const QStringList plan = queryPlan(statements.first());
        ASSERT_FALSE(plan.isEmpty());
        for (const QString& line : plan) {
            // COVERING means the answer comes from the index alone, with no visit to the table's
            // rows. Since every line has to begin this way, a scan or a separate sorting step
            // fails the test.
            EXPECT_TRUE(line.startsWith(QLatin1String("SEARCH bill_master USING COVERING INDEX bill_serial")))
                << line.toStdString();
            EXPECT_TRUE(line.contains(QLatin1String(c.usedIndex))) << line.toStdString();
        }
    }
}

TEST_F(CodesTest, PrefixLongerThanTotalRunsNoQuery)
{
    DBTerminate();  // a query would fail now
    // The prefix has eight characters for a total of four. It comes back whole, not cut to the
    // length asked for.
    EXPECT_EQ(QStringLiteral("20240305"),
              DBGetNewCode(QStringLiteral("bill_master"), QStringLiteral("billm_serial"), 4, QStringLiteral("20240305")));
}

TEST_F(CodesTest, OverflowShowsMessageAndGivesEmptyCode)
{
    g_sAppTitle = QStringLiteral("장비자재관리");
    store({QStringLiteral("99")});
    // Two digits end at 99, and 100 would need a third. The caller gets an empty code and has to
    // stop there; the box names the table and column of the series.
    EXPECT_EQ(QString(), DBGetNewCode(QStringLiteral("bill_master"), QStringLiteral("billm_serial"), 2));
    ASSERT_EQ(1u, testMessages().records().size());
    const auto box = testMessages().lastBox();
    EXPECT_EQ(QStringLiteral("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.(bill_master.billm_serial)"), box.text);
    EXPECT_EQ(MsgIcon::Information, box.icon);
    EXPECT_EQ(QStringLiteral("장비자재관리"), box.title);
}

// Twenty nines lie beyond the largest 64-bit number, about 1.8 * 10^19, so the end of this series
// has to be told by its digits and not by a machine number running over.
TEST_F(CodesTest, OverflowOfTwentyDigitSeries)
{
    store({QStringLiteral("99999999999999999999")});
    EXPECT_EQ(QString(), DBGetNewCode(QStringLiteral("bill_master"), QStringLiteral("billm_serial"), 20));
    EXPECT_EQ(QStringLiteral("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.(bill_master.billm_serial)"),
              testMessages().lastBox().text);
}

// Without the condition the highest tail would be 09 and the next code 2024030510. Limited to the
// first kind, 07 is the highest and 08 follows. A value bound in the wrong order would match no
// row and give 01.
TEST_F(CodesTest, ExtraConditionValuesFollowThePrefix)
{
    store({QStringLiteral("2024030507")}, QStringLiteral("입고"));
    store({QStringLiteral("2024030509")}, QStringLiteral("출고"));
    EXPECT_EQ(QStringLiteral("2024030508"),
              DBGetNewCode(QStringLiteral("bill_master"), QStringLiteral("billm_serial"), 10, QStringLiteral("20240305"),
                           QStringLiteral("billm_kind = ?"), {QStringLiteral("입고")}));
}

TEST_F(CodesTest, TailThatIsNoNumberPassesToCaller)
{
    store({QStringLiteral("20240305A1")});
    // "A1" is not between "00" and "99" as text, so it does not count...
    EXPECT_EQ(QStringLiteral("2024030501"),
              DBGetNewCode(QStringLiteral("bill_master"), QStringLiteral("billm_serial"), 10, QStringLiteral("20240305")));
    // ...but a tail that passes the text range and is no number reaches the caller as a failure.
    store({QStringLiteral("202403051A")});
    // The tail "1A" sorts after "00" and before "99", since its first character decides, and so it
    // is taken as the highest code and fails when it is read as a number.
    EXPECT_THROW(DBGetNewCode(QStringLiteral("bill_master"), QStringLiteral("billm_serial"), 10, QStringLiteral("20240305")),
                 AppError);
    // A missing table throws as well. It is not mistaken for an empty series, which would start at
    // one.
    EXPECT_THROW(DBGetNewCode(QStringLiteral("no_table"), QStringLiteral("billm_serial"), 10), AppError);
}

TEST_F(CodesTest, IdentityIsTheKeyOfThisConnectionsLastInsert)
{
    ASSERT_EQ(1, DBExecute(QStringLiteral("INSERT INTO bill_master (billm_serial) VALUES (?)"), {QStringLiteral("01")}));
    const qint32 mine = DBGetIdentity();
    EXPECT_EQ(mine, DBGetValue(QStringLiteral("SELECT MAX(billm_code) FROM bill_master")).toInt());
    // The other connection's row now holds the highest key in the table, so an identity read with
    // MAX would no longer be this connection's own.
    OtherPc other(dbPath());
    other.exec("INSERT INTO bill_master (billm_serial) VALUES ('02')");
    EXPECT_EQ(mine, DBGetIdentity());
}

// The code is drawn and the row written as one step, so the result has to agree with the stored
// row: the identity returned leads back to the very code returned.
TEST_F(CodesTest, InsertWithNewCodeWritesCodeAndRowTogether)
{
    const NewCodeSeries series{
        QStringLiteral("bill_master"), QStringLiteral("billm_serial"), 10, QStringLiteral("20240305"), {}, {}};
    const QString insert = QStringLiteral("INSERT INTO bill_master (billm_serial, billm_kind) VALUES (?, ?)");
    // The empty first value is the place the drawn code is put into before the insert runs; the
    // caller never knows the code beforehand.
    const NewCodeInsert first = DBInsertWithNewCode(series, insert, {QVariant(), QStringLiteral("입고")}, 0);
    EXPECT_EQ(QStringLiteral("2024030501"), first.code);
    EXPECT_EQ(1, first.recordsAffected);
    EXPECT_EQ(
        first.code,
        DBGetValue(QStringLiteral("SELECT billm_serial FROM bill_master WHERE billm_code = ?"), {first.identity}).toString());
    const NewCodeInsert second = DBInsertWithNewCode(series, insert, {QVariant(), QStringLiteral("입고")}, 0);
    EXPECT_EQ(QStringLiteral("2024030502"), second.code);

    // Another PC holding the write lock: nothing is drawn or written, the locked message shows.
    OtherPc other(dbPath());
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write, so the
    // insert below meets it from its start.
    other.exec("BEGIN IMMEDIATE");
    const NewCodeInsert blocked = DBInsertWithNewCode(series, insert, {QVariant(), QStringLiteral("입고")}, 0);
    EXPECT_EQ(0, blocked.recordsAffected);
    EXPECT_EQ(SideFileTexts::lockedMeanwhile(dbPath()), testMessages().lastBox().text);
    // The lock has to go before the next part, or the failing insert would report 0 because of the
    // lock and not because of its unknown column.
    other.exec("ROLLBACK");

    // A failing insert leaves nothing behind and reports 0.
    const NewCodeInsert failing = DBInsertWithNewCode(
        series, QStringLiteral("INSERT INTO bill_master (billm_serial, nope) VALUES (?, ?)"), {QVariant(), 1}, 0);
    EXPECT_EQ(0, failing.recordsAffected);
    EXPECT_EQ(0, failing.identity);
    // Only the codes 01 and 02 are there: neither the blocked nor the failing insert left a row.
    EXPECT_EQ(2, DBGetCount(QStringLiteral("bill_master")));
}

// The insert must not run with the empty code that an exhausted series gives, or a row without a
// code would be stored. The single box shows that the failure is reported once, by the drawing of
// the code alone.
TEST_F(CodesTest, InsertWithNewCodeOfExhaustedSeriesInsertsNothing)
{
    store({QStringLiteral("99")});
    const NewCodeSeries series{QStringLiteral("bill_master"), QStringLiteral("billm_serial"), 2, {}, {}, {}};
    const NewCodeInsert result =
        DBInsertWithNewCode(series, QStringLiteral("INSERT INTO bill_master (billm_serial) VALUES (?)"), {QVariant()}, 0);
    EXPECT_EQ(QString(), result.code);
    EXPECT_EQ(0, result.recordsAffected);
    EXPECT_EQ(0, result.identity);
    EXPECT_EQ(1, DBGetCount(QStringLiteral("bill_master")));
    ASSERT_EQ(1u, testMessages().records().size());
    EXPECT_EQ(QStringLiteral("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다.(bill_master.billm_serial)"),
              testMessages().lastBox().text);
}

// A save of several statements that fails half way leaves nothing written.
TEST_F(CodesTest, TransactionFailingHalfWayWritesNothing)
{
    // Both early returns leave the guard uncommitted, and its end undoes what was written. A count
    // of zero rows is treated like an error, so a statement that changed nothing also stops the
    // save.
    auto save = [](const QString& secondStatement) {
        DBTransaction transaction;
        if (DBExecute(QStringLiteral("INSERT INTO bill_master (billm_serial) VALUES (?)"), {QStringLiteral("A")}) <= 0)
            return false;
        if (DBExecute(secondStatement, {QStringLiteral("B")}) <= 0)
            return false;
        transaction.commit();
        return true;
    };
    // The misspelt table makes the second statement fail after "A" was already inserted; the zero
    // count that follows shows that row being taken back.
    EXPECT_FALSE(save(QStringLiteral("INSERT INTO bill_mastr (billm_serial) VALUES (?)")));
    EXPECT_EQ(0, DBGetCount(QStringLiteral("bill_master")));
    EXPECT_TRUE(save(QStringLiteral("INSERT INTO bill_master (billm_serial) VALUES (?)")));
    EXPECT_EQ(2, DBGetCount(QStringLiteral("bill_master")));

    // A nested guard is a savepoint: its rollback keeps the outer work.
    {
        DBTransaction outer;
        exec(QStringLiteral("INSERT INTO bill_master (billm_serial) VALUES ('C')"));
        {
            // The inner guard ends without a commit and undoes "D" alone, while "C" waits for the
            // outer commit.
            DBTransaction inner;
            exec(QStringLiteral("INSERT INTO bill_master (billm_serial) VALUES ('D')"));
        }
        outer.commit();
        // The first commit ended the transaction, and a second one throws instead of passing
        // silently.
        EXPECT_THROW(outer.commit(), AppError);
    }
    EXPECT_EQ(1, DBGetCount(QStringLiteral("bill_master"), QStringLiteral("billm_serial = 'C'")));
    EXPECT_EQ(0, DBGetCount(QStringLiteral("bill_master"), QStringLiteral("billm_serial = 'D'")));

    // A commit the engine refuses throws, and the work is rolled back.
    exec(QStringLiteral("CREATE TABLE child (parent INTEGER REFERENCES bill_master(billm_code) DEFERRABLE INITIALLY DEFERRED)"));
    // SQLite checks foreign keys only where this is switched on for the connection, and ignores
    // the switch inside a transaction, so it stands before the guard.
    exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    {
        DBTransaction transaction;
        // No bill has the key 999, but the deferred constraint lets the insert pass and is checked
        // at the commit.
        exec(QStringLiteral("INSERT INTO child (parent) VALUES (999)"));
        EXPECT_THROW(transaction.commit(), AppError);
        // The guard is already done here, so no open transaction is left for later statements to
        // fall into.
        EXPECT_FALSE(transaction.isActive());
    }
    EXPECT_EQ(0, DBGetCount(QStringLiteral("child")));
}

// Tries the question asked before a deletion: does a row of another table still hold this value? A
// hit returns true and, if asked to, tells the user which data uses it.
TEST_F(CodesTest, CheckInUse)
{
    g_sAppTitle = QStringLiteral("장비자재관리");
    store({QStringLiteral("O'Neil-01")}, QStringLiteral("5"));
    struct Case {
        const char* name;
        QVariant value;
        bool valueIsText;
        bool inUse;
    };
    // The quote in the name would end a text literal in SQL, so the first row is found only if the
    // value reaches the engine intact.
    const Case cases[] = {
        {"text with a quote, as typed", QStringLiteral("O'Neil-01"), true, true},
        {"text held by no row", QStringLiteral("O'Neil-02"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testMessages().clear();
        EXPECT_EQ(c.inUse, CheckInUse(QStringLiteral("bill_master"), QStringLiteral("billm_serial"), c.value, c.valueIsText,
                                      QStringLiteral("전표"), true));
        EXPECT_EQ(c.inUse ? 1u : 0u, testMessages().records().size());
    }
    // The comma operator runs its parts from left to right: the old boxes are cleared, the check
    // is made, and the text of its box becomes the compared value.
    EXPECT_EQ(QStringLiteral("해당 데이터가 「전표」에서 사용중이기 때문에 삭제할 수 없습니다."),
              (testMessages().clear(),
               CheckInUse(QStringLiteral("bill_master"), QStringLiteral("billm_code"), 1, false, QStringLiteral("전표"), true),
               testMessages().lastBox().text));
    EXPECT_EQ(MsgIcon::Information, testMessages().lastBox().icon);

    testMessages().clear();
    // The key is given as text but flagged as no text, and still finds the row with the number 1.
    // With the last flag off, the hit is returned without a box.
    EXPECT_TRUE(CheckInUse(QStringLiteral("bill_master"), QStringLiteral("billm_code"), QStringLiteral("1"), false,
                           QStringLiteral("전표"), false));
    // The row with key 1 has kind 5, so the added condition for kind 6 leaves nothing in use, and
    // no box shows although boxes are asked for.
    EXPECT_FALSE(CheckInUse(QStringLiteral("bill_master"), QStringLiteral("billm_code"), 1, false, QStringLiteral("전표"), true,
                            QStringLiteral("billm_kind = ?"), {QStringLiteral("6")}));
    EXPECT_TRUE(testMessages().records().empty());
    // A failed query throws and does not answer "not in use", which would let the deletion go
    // ahead.
    EXPECT_THROW(CheckInUse(QStringLiteral("no_table"), QStringLiteral("x"), 1, false, QStringLiteral("전표"), true), AppError);
}

}  // namespace
