// A process remembers the digests of the goods' ledgers before the kept fee states' date that its runs
// read or counted, with the commit mark at which they held. While nothing is committed to the file, a
// later run checks the states' tags against them and reads no move dated before the states' date, as it
// gives the same figures; any commit (another tool's behind the triggers' back, another PC's save, the
// program's own save) or the file opened anew makes the next run read the ledger before that date again,
// and a state that the change spoilt is counted anew. Alike when the goods are few (read through the goods
// index) and many (their ledgers read in a pass over the whole ledger).
#include <gtest/gtest.h>

#include <functional>

#include "FeeStateFixture.h"
#include "calc/rules/FeeStateLedgers.h"
#include "support/ScriptedMessageService.h"

namespace {

using namespace MovementKind;

const QString kStatesDate = QStringLiteral("2010-01-01");

/// What a run of 2010 gives (its total and each goods' fees) and the moves of the ledger it read.
struct RunSeen {
    std::vector<double> figures;
    int rows = 0;
    int rowsBefore = 0;
};

class RememberedLedgersTest : public FeeStateTest {
protected:
    /// A run of 2010 of a class (every class by default): sharing a read, from the states kept at its first
    /// day; or alone, from the whole ledger.
    RunSeen run(const std::vector<qint64>& goods, bool shared, const QString& classChoice = QStringLiteral("모두보기"))
    {
        FrmCalculation_2 calculation;
        calculation.SetFormMode(classChoice, kStatesDate, QStringLiteral("2010-12-31"));
        if (shared)
            calculation.ShareLedgerRead(std::make_shared<SharedFeeSpans>(
                classChoice == QStringLiteral("모두보기") ? QStringList() : QStringList{classChoice}));
        RunSeen result;
        {
            const LedgerRows rows(kStatesDate);
            EXPECT_TRUE(calculation.Refresh_Sheet());
            result.rows = rows.rows;
            result.rowsBefore = rows.rowsBefore;
        }
        result.figures.push_back(calculation.GetTotal_Sum());
        for (qint64 g : goods)
            result.figures.push_back(calculation.GetTotal(g));
        return result;
    }

    /// Closes the program's connection and opens it again (as the program started anew).
    void reopen()
    {
        DBTerminate();
        ASSERT_TRUE(DBConnect(dbPath(), QString()));
    }

    /// The goods of the runs: a and b, and with `many` 100 goods more (that are left when it is false).
    std::vector<qint64> runsGoods(bool many)
    {
        std::vector<qint64> list{a, b};
        if (many)
            for (qint64 g : quietGoods(100))
                list.push_back(g);
        return list;
    }
};

// A second run with nothing committed since the first reads no move before the states' date and gives the
// same figures, whether the first kept the states or found them kept (in a file opened anew, where it
// checked their tags against the ledger).
TEST_F(RememberedLedgersTest, ARunWithNothingCommittedSinceTheLastReadsNoMoveBeforeTheStatesDate)
{
    for (const bool many : {false, true}) {
        SCOPED_TRACE(many ? "many goods" : "few goods");
        const std::vector<qint64> goods = runsGoods(many);
        const RunSeen ledger = run(goods, false);
        for (const bool foundKept : {false, true}) {
            SCOPED_TRACE(foundKept ? "states found kept" : "states kept by the first run");
            exec(QStringLiteral("DELETE FROM product_fee_state"));
            const RunSeen first = run(goods, true);
            EXPECT_EQ(ledger.figures, first.figures);
            EXPECT_GT(first.rowsBefore, 0) << "the states counted from the goods' first moves";
            if (foundKept) {
                reopen();
                const RunSeen checking = run(goods, true);
                EXPECT_EQ(ledger.figures, checking.figures);
                EXPECT_GT(checking.rowsBefore, 0) << "the states' tags checked against the ledger";
            }
            for (int again = 0; again < 2; ++again) {
                const RunSeen later = run(goods, true);
                EXPECT_EQ(ledger.figures, later.figures);
                EXPECT_EQ(0, later.rowsBefore);
                EXPECT_GT(later.rows, 0) << "the moves from the states' date on";
            }
        }
    }
    EXPECT_TRUE(testMessages().records().empty());
}

// After any commit the next run reads the goods' ledgers before the states' date again: a state the
// change spoilt (a price corrected behind the triggers' back, by another tool or by the program's own
// connection; by another tool while the program had the file closed) is counted anew and kept in its
// place, the runs give the ledger's figures as it stands, and the run after that reads no move before the
// date again. A save that spoils no state (goods renamed, by the program or another PC) leaves them kept.
TEST_F(RememberedLedgersTest, AnyCommitMakesTheNextRunReadTheLedgerBeforeTheStatesDateAgain)
{
    const qint64 monthly = DBGetValue(QStringLiteral("SELECT pmove_code FROM product_move WHERE prod_code = ? AND"
                                                     " pmove_check = ? AND pmove_date_in = ?"),
                                      {a, kIn, QStringLiteral("2009-05-10")})
                               .toLongLong();
    ASSERT_GT(monthly, 1);
    int price = 45000;
    const auto priceSql = [monthly, &price] {
        return QStringLiteral("UPDATE product_move SET pmove_price_month = %1.75 WHERE pmove_code = %2")
            .arg(++price)
            .arg(monthly);
    };
    const struct {
        const char* name;
        bool spoils;
        std::function<void()> change;
    } cases[] = {
        {"a price corrected by another tool", true, [&] { AnotherTool(dbPath()).exec(priceSql()); }},
        {"a price corrected by the program's connection past the triggers", true,
         [&] {
             int triggers = 1;
             ASSERT_EQ(SQLITE_OK, sqlite3_db_config(DBNativeHandle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &triggers));
             exec(priceSql());
             ASSERT_EQ(SQLITE_OK, sqlite3_db_config(DBNativeHandle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, &triggers));
         }},
        {"a price corrected by another tool while the file was closed", true,
         [&] {
             DBTerminate();
             AnotherTool(dbPath()).exec(priceSql());
             ASSERT_TRUE(DBConnect(dbPath(), QString()));
         }},
        {"goods renamed by the program", false,
         [&] { exec(QStringLiteral("UPDATE product SET prod_name = prod_name || ' 2' WHERE prod_code = ?"), {b}); }},
        {"goods renamed by another PC", false,
         [&] {
             OtherPc(dbPath()).exec(QStringLiteral("UPDATE product SET prod_name = prod_name || ' 3' WHERE prod_code = %1")
                                        .arg(b)
                                        .toUtf8()
                                        .constData());
         }},
    };
    for (const bool many : {false, true}) {
        SCOPED_TRACE(many ? "many goods" : "few goods");
        const std::vector<qint64> goods = runsGoods(many);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // States kept afresh and found kept in the file opened anew: the first run checks them, the
            // second reads nothing before their date.
            exec(QStringLiteral("DELETE FROM product_fee_state"));
            run(goods, true);
            reopen();
            EXPECT_GT(run(goods, true).rowsBefore, 0);
            ASSERT_EQ(0, run(goods, true).rowsBefore);
            const std::pair<QByteArray, QByteArray> before = keptState(a, kStatesDate);
            c.change();
            const RunSeen ledger = run(goods, false);
            const RunSeen after = run(goods, true);
            EXPECT_EQ(ledger.figures, after.figures);
            EXPECT_GT(after.rowsBefore, 0) << "the ledger before the states' date read again";
            const FeeStateRepo::KeptState counted = CountKeptStates(a, {kStatesDate}).front();
            EXPECT_EQ(std::make_pair(counted.bytes, counted.digest), keptState(a, kStatesDate));
            EXPECT_EQ(c.spoils, keptState(a, kStatesDate) != before) << "counted anew";
            const RunSeen next = run(goods, true);
            EXPECT_EQ(ledger.figures, next.figures);
            EXPECT_EQ(0, next.rowsBefore);
        }
    }
    EXPECT_TRUE(testMessages().records().empty());
}

// A run of every class after one of a class, with nothing committed between but the states that one kept:
// the goods of that class go on from their states, checked against what the first run counted, and
// their moves before the states' date are let go in the pass over the ledger that reads every move of
// the other goods (which have no state), on one thread and on several. The runs give the ledger's
// figures and keep the states a recount gives.
TEST_F(RememberedLedgersTest, ARunOfEveryClassGoesOnFromTheStatesARunOfOneClassKept)
{
    const std::vector<qint64> goods = manyGoods();
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        SharedFeeSpans::setThreads(threads);
        exec(QStringLiteral("DELETE FROM product_fee_state"));
        const RunSeen ledger = run(goods, false);
        const RunSeen ofClass = run(goods, true, QStringLiteral("중장비"));
        EXPECT_EQ(run(goods, false, QStringLiteral("중장비")).figures, ofClass.figures);
        const qint32 kept = keptStates();
        ASSERT_GE(kept, 64);
        ASSERT_LE(kept * 3, qint32(goods.size()) * 2) << "the other goods have no state";
        EXPECT_EQ(ledger.figures, run(goods, true).figures);
        EXPECT_EQ(qint32(goods.size()), keptStates());
        expectKeptEqualsLedger();
    }
    EXPECT_TRUE(testMessages().records().empty());
}

// A run whose read ends before the first day of the year it starts in (a period that ends before it
// begins) does not reach the states' date: its spans took none of the moves after its end. It keeps no
// state there (one would want those moves, while its tag would hold the whole ledger's digest), nor
// remembers a ledger it did not read whole, and the run of that year after it gives the ledger's figures.
// With few goods and many.
TEST_F(RememberedLedgersTest, ARunThatEndsBeforeTheStatesDateKeepsNothingThere)
{
    for (const bool many : {false, true}) {
        SCOPED_TRACE(many ? "many goods" : "few goods");
        const std::vector<qint64> goods = runsGoods(many);
        exec(QStringLiteral("DELETE FROM product_fee_state"));
        FrmCalculation_2 backwards;
        backwards.SetFormMode(QStringLiteral("모두보기"), QStringLiteral("2010-03-01"), QStringLiteral("2009-06-30"));
        backwards.ShareLedgerRead(std::make_shared<SharedFeeSpans>());
        EXPECT_TRUE(backwards.Refresh_Sheet());
        EXPECT_EQ(0, keptStates());
        EXPECT_EQ(run(goods, false).figures, run(goods, true).figures);
        expectKeptEqualsLedger();
    }
}

/// Digests of a few goods, each made of its code and `salt`.
std::vector<std::pair<qint64, FeeDigest>> digests(std::initializer_list<qint64> codes, quint64 salt)
{
    std::vector<std::pair<qint64, FeeDigest>> list;
    for (qint64 code : codes)
        list.emplace_back(code, FeeDigest{quint64(code) * 1000 + salt, salt});
    return list;
}

// What is remembered of a date is given only at the mark it was remembered at: not after a commit of
// another connection, a change of the program's own, nor in the file opened anew with counts alike, and
// once asked for or remembered at such a later mark it is let go, never given again. Digests remembered
// at the same mark add to those of the date; and only the few dates used last are kept. The marks are of
// an opening no connection of the tests reaches, so that what earlier cases remembered plays no part.
TEST(RememberedLedgers, AreGivenOnlyAtTheirMarkAndOfAFewDates)
{
    constexpr quint64 kOpening = ~quint64(0) - 1;
    const DBCommitMark mark{7, 40, kOpening};
    const QString date = QStringLiteral("2011-01-01");
    FeeStateLedgers::remember(date, mark, digests({5, 3}, 1));
    EXPECT_EQ(nullptr, FeeStateLedgers::at(QStringLiteral("2012-01-01"), mark));
    FeeStateLedgers::remember(date, mark, digests({9, 5}, 2));
    auto known = FeeStateLedgers::at(date, mark);
    ASSERT_NE(nullptr, known);
    EXPECT_EQ(digests({3}, 1).front().second, known->of(3));
    EXPECT_EQ(digests({5}, 2).front().second, known->of(5)) << "the later digest of a goods";
    EXPECT_EQ(digests({9}, 2).front().second, known->of(9));
    EXPECT_EQ(std::nullopt, known->of(4));
    EXPECT_EQ(3u, known->size());
    // Three more dates, the first asked for again before the last comes: the one used longest ago goes.
    FeeStateLedgers::remember(QStringLiteral("2010-01-01"), mark, digests({1}, 4));
    FeeStateLedgers::remember(QStringLiteral("2009-01-01"), mark, digests({1}, 5));
    EXPECT_NE(nullptr, FeeStateLedgers::at(date, mark));
    FeeStateLedgers::remember(QStringLiteral("2008-01-01"), mark, digests({1}, 6));
    EXPECT_NE(nullptr, FeeStateLedgers::at(date, mark));
    EXPECT_EQ(nullptr, FeeStateLedgers::at(QStringLiteral("2010-01-01"), mark));
    EXPECT_NE(nullptr, FeeStateLedgers::at(QStringLiteral("2009-01-01"), mark));
    EXPECT_NE(nullptr, FeeStateLedgers::at(QStringLiteral("2008-01-01"), mark));
    const struct {
        const char* name;
        DBCommitMark later;
    } laterMarks[] = {
        {"another connection committed", {8, 40, kOpening}},
        {"the program's connection changed rows", {7, 41, kOpening}},
        {"the file opened anew", {7, 40, kOpening + 1}},
    };
    for (const auto& l : laterMarks) {
        SCOPED_TRACE(l.name);
        FeeStateLedgers::remember(date, mark, digests({5, 3}, 7));
        ASSERT_NE(nullptr, FeeStateLedgers::at(date, mark));
        EXPECT_EQ(nullptr, FeeStateLedgers::at(date, l.later));
        EXPECT_EQ(nullptr, FeeStateLedgers::at(date, mark)) << "let go";
        EXPECT_EQ(nullptr, FeeStateLedgers::at(QStringLiteral("2009-01-01"), mark)) << "every date let go";
    }
    // Remembered at a later mark, a date's digests replace those of the earlier one and every other date
    // of it goes.
    const DBCommitMark later{8, 40, kOpening};
    FeeStateLedgers::remember(date, mark, digests({5, 3}, 8));
    FeeStateLedgers::remember(QStringLiteral("2009-01-01"), mark, digests({1}, 8));
    FeeStateLedgers::remember(date, later, digests({4}, 3));
    EXPECT_EQ(nullptr, FeeStateLedgers::at(QStringLiteral("2009-01-01"), later));
    known = FeeStateLedgers::at(date, later);
    ASSERT_NE(nullptr, known);
    EXPECT_EQ(1u, known->size());
    EXPECT_EQ(digests({4}, 3).front().second, known->of(4));
    EXPECT_EQ(nullptr, FeeStateLedgers::at(date, mark));
}

}  // namespace
