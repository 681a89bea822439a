// The depreciation per goods class: the 60 months of an item, the month, year and year-to-date figures,
// the marked cost records of the business place's goods, and the failure contract.
#include <gtest/gtest.h>

#include "calc/rules/FrmCalculation_3.h"
#include "core/AppState.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/CostRecordBuilder.h"
#include "support/builders/ProductBuilder.h"

namespace {

// Each test inserts goods and cost records, runs a calculator for a reference year and month, and
// compares its five sums per class. The expected figures all follow one rule: a month's amount is
// (price - 1000) / 60, rounded half to even, charged from the month of purchase through the 60th
// month. A price of 61000 therefore gives a round 1000 a month, which lets the expected sums be
// read as numbers of months.
class DepreciationTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // Set after the base setup, so this is the value in force when a test starts. It matches
        // the default office of item(), so goods inserted without an office belong to the business
        // place the calculators work for.
        g_nOfficeCode = 3;
    }
    qint64 item(const QString& buyDate, double price, const QString& cls = QStringLiteral("중장비"), qint64 office = 3)
    {
        return ProductBuilder().className(cls).office(office).bought(buyDate, price).insert();
    }
    // Returns a calculator that has already read, so the getters answer for the state of the
    // tables at this call; goods inserted later need another run. The check is EXPECT and not
    // ASSERT because an ASSERT can only stand in a function that returns void.
    FrmCalculation_3 run(int year, int month)
    {
        FrmCalculation_3 calc;
        calc.SetFormMode(year, month);
        EXPECT_TRUE(calc.Refresh_Sheet());
        return calc;
    }
};

TEST_F(DepreciationTest, FiguresOfOneItem)
{
    struct Case {
        const char* name;
        QString date;
        double price;
        int year, month;
        double monthPrev, monthNow, yearPrev, yearNow, toMonth;
    };
    // Life months count the purchase month as the first: bought in March 2019, February 2024 is
    // month 60 and March 2024 is month 61, so that year holds only January and February, 2000. The
    // year figure covers all twelve months whatever the reference month: bought in July 2024 and
    // asked for June, it is already 6000 while the year to date is 0. Rounding comes before
    // multiplying: 1090 gives 90 / 60 = 1.5, rounded to 2, and 12 × 2 = 24 for the year, not 18.
    const Case cases[] = {
        {"bought in the reference month", "2024-05-20", 61000, 2024, 5, 0, 1000, 0, 8000, 1000},
        {"the 60th month", "2019-03-15", 61000, 2024, 2, 1000, 1000, 12000, 2000, 2000},
        {"the 61st month", "2019-03-15", 61000, 2024, 3, 1000, 0, 12000, 2000, 2000},
        {"January looks back to December", "2023-12-05", 61000, 2024, 1, 1000, 1000, 1000, 12000, 1000},
        {"bought after the reference month", "2024-07-01", 61000, 2024, 6, 0, 0, 0, 6000, 0},
        {"bought after the reference year", "2025-01-01", 61000, 2024, 6, 0, 0, 0, 0, 0},
        {"life ended two years before: still listed, adds 0", "2018-01-01", 61000, 2024, 6, 0, 0, 0, 0, 0},
        {"price 1030: 0.5 to even", "2024-01-01", 1030, 2024, 6, 0, 0, 0, 0, 0},
        {"price 1090: 1.5 to even", "2024-01-01", 1090, 2024, 6, 2, 2, 0, 24, 12},
        {"price 1150: 2.5 to even", "2024-01-01", 1150, 2024, 6, 2, 2, 0, 24, 12},
        {"any year as itself", "1988-03-01", 61000, 1989, 2, 1000, 1000, 10000, 12000, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The figures are asked for all classes together, so the goods of the case before would be
        // added in. The row with key 1 stays.
        exec(QStringLiteral("DELETE FROM product WHERE prod_code > 1"));
        item(c.date, c.price);
        const FrmCalculation_3 calc = run(c.year, c.month);
        const QString all = QStringLiteral("모두");
        EXPECT_EQ(c.monthPrev, calc.Get_Month_Prev(all));
        EXPECT_EQ(c.monthNow, calc.Get_Month_Now(all));
        EXPECT_EQ(c.yearPrev, calc.Get_Year_Prev(all));
        EXPECT_EQ(c.yearNow, calc.Get_Year_Now(all));
        EXPECT_EQ(c.toMonth, calc.Get_Year_ToMonth(all));
    }
}

TEST_F(DepreciationTest, ItemsThatDepreciateNothingAreLeftOut)
{
    // Its 60th month is November 2022, one month short of the December 2022 that the last item of
    // this test reaches.
    item(QStringLiteral("2017-12-01"), 61000);  // life over before 2022
    item(QString(), 61000);
    item(QStringLiteral("2024-01-01"), 0);
    // A text that is no calendar date is treated like the empty date above: the item yields no row
    // and the run still succeeds.
    item(QStringLiteral("2024-13-45"), 61000);
    item(QStringLiteral("2018-01-01"), 61000);  // life month 60 in December 2022: kept
    // The row count is checked and not a sum, because the kept item also adds 0 in 2024 and a sum
    // could not tell it from the others.
    EXPECT_EQ(1u, run(2024, 6).rows().size());
}

TEST_F(DepreciationTest, YearToMonthIsTheSumOfTheMonths)
{
    // The three items change the monthly sum during the year: this one pays 1000 up to August
    // 2024, its 60th month, the next 2000 from April on, and the third 100 throughout. The year
    // comes to 8000 + 18000 + 1200 = 27200, so an error at either end of a life would show in some
    // month.
    item(QStringLiteral("2019-09-10"), 61000);
    item(QStringLiteral("2024-04-30"), 121000, QStringLiteral("자 재"));
    item(QStringLiteral("2023-01-01"), 7000, QStringLiteral("자 재"));
    for (int month = 1; month <= 12; ++month) {
        double months = 0;
        for (int m = 1; m <= month; ++m)
            months += run(2024, m).Get_Month_Now(QStringLiteral("모두"));
        EXPECT_EQ(months, run(2024, month).Get_Year_ToMonth(QStringLiteral("모두"))) << month;
    }
    // In December the year to date covers the whole year, so two figures that otherwise differ
    // must meet.
    EXPECT_EQ(run(2024, 12).Get_Year_Now(QStringLiteral("모두")), run(2024, 12).Get_Year_ToMonth(QStringLiteral("모두")));
}

TEST_F(DepreciationTest, MarkedCostRecordsOfTheBusinessPlacesGoods)
{
    // Both goods were bought in January 2015 and ended their life in December 2019, so whatever
    // 2023 and 2024 show comes from the cost records alone.
    const qint64 own = item(QStringLiteral("2015-01-01"), 61000, QStringLiteral("자 재"));
    const qint64 foreign = item(QStringLiteral("2015-01-01"), 61000, QStringLiteral("자 재"), 4);
    // Only this record may count: it carries the mark and belongs to goods of office 3. The three
    // prices differ by factors of ten, so a record counted by mistake would show at once, the
    // unmarked one as 10150 a month and the foreign one as 101650.
    CostRecordBuilder(own).date(QStringLiteral("2023-07-01")).price(61000).repay(QStringLiteral("적용")).insert();
    CostRecordBuilder(own).date(QStringLiteral("2023-07-01")).price(610000).repay(QStringLiteral("미적용")).insert();
    CostRecordBuilder(foreign).date(QStringLiteral("2023-07-01")).price(6100000).repay(QStringLiteral("적용")).insert();

    const FrmCalculation_3 calc = run(2024, 2);
    EXPECT_EQ(1000, calc.Get_Month_Now(QStringLiteral("자 재")));
    // A cost record starts its own 60 months at its own date: July to December 2023 is six months
    // at 1000.
    EXPECT_EQ(6000, calc.Get_Year_Prev(QStringLiteral("자 재")));
    // Class names are compared exactly, so the same word without the space is another class and
    // finds nothing.
    EXPECT_EQ(0, calc.Get_Month_Now(QStringLiteral("자재")));
    EXPECT_EQ(0, calc.Get_Month_Now(QStringLiteral("중장비")));
    EXPECT_EQ(1000, calc.Get_Month_Now(QStringLiteral("모두")));

    // A business place without goods has nothing to depreciate.
    g_nOfficeCode = 9;
    // run() builds a new calculator after the office has changed, so nothing of the earlier run
    // can be carried over.
    EXPECT_EQ(0, run(2024, 2).Get_Year_Now(QStringLiteral("모두")));
}

TEST_F(DepreciationTest, RunsSharingOneReadGiveWhatTheyGiveAlone)
{
    const qint64 own = item(QStringLiteral("2020-03-15"), 61000, QStringLiteral("자 재"));
    item(QStringLiteral("2023-11-30"), 130000);
    item(QStringLiteral("2024-02-01"), 7000.5, QStringLiteral("경차량"));
    item(QString(), 61000);
    item(QStringLiteral("2022-01-01"), 99000, QStringLiteral("중장비"), 4);
    CostRecordBuilder(own).date(QStringLiteral("2023-07-01")).price(61000).repay(QStringLiteral("적용")).insert();
    CostRecordBuilder(own).date(QStringLiteral("2024-04-10")).price(12345).repay(QStringLiteral("적용")).insert();

    // The shared read is bound to business place 3, and the runs below hand it to calculators of
    // either place.
    const auto shared = std::make_shared<SharedDepreciableItems>(3);
    struct Run {
        int year, month;
        qint64 office;
    };
    // January comes after June on purpose: a read shared by several runs must serve an earlier
    // month as well as later ones. The last run asks for office 4 and must not be given the goods
    // of office 3.
    const Run runs[] = {{2024, 4, 3}, {2024, 5, 3}, {2024, 6, 3}, {2024, 1, 3}, {2024, 6, 4}};
    const QString classes[] = {QStringLiteral("모두"), QStringLiteral("자 재"), QStringLiteral("중장비"),
                               QStringLiteral("경차량")};
    double seen = 0;
    for (const Run& r : runs) {
        SCOPED_TRACE(r.month * 10 + r.office);
        FrmCalculation_3 sharing(r.office);
        sharing.ShareItemsRead(shared);
        sharing.SetFormMode(r.year, r.month);
        ASSERT_TRUE(sharing.Refresh_Sheet());
        FrmCalculation_3 alone(r.office);
        alone.SetFormMode(r.year, r.month);
        ASSERT_TRUE(alone.Refresh_Sheet());
        // The rows are counted too, since an extra row that adds 0 would leave every sum equal.
        EXPECT_EQ(alone.rows().size(), sharing.rows().size());
        for (const QString& c : classes) {
            EXPECT_EQ(alone.Get_Month_Prev(c), sharing.Get_Month_Prev(c)) << qPrintable(c);
            EXPECT_EQ(alone.Get_Month_Now(c), sharing.Get_Month_Now(c)) << qPrintable(c);
            EXPECT_EQ(alone.Get_Year_Prev(c), sharing.Get_Year_Prev(c)) << qPrintable(c);
            EXPECT_EQ(alone.Get_Year_Now(c), sharing.Get_Year_Now(c)) << qPrintable(c);
            EXPECT_EQ(alone.Get_Year_ToMonth(c), sharing.Get_Year_ToMonth(c)) << qPrintable(c);
        }
        seen += sharing.Get_Year_ToMonth(QStringLiteral("모두"));
    }
    // Guards the comparisons above, which would also hold if both calculators gave nothing but
    // zeros.
    EXPECT_NE(0, seen);
    // One read for the four runs of business place 3; the run of place 4 read on its own.
    EXPECT_EQ(1, shared->reads());
}

// A calculator that keeps only the sums of its classes gives the figures of one that keeps every row, bit
// for bit: over items of several classes whose figures, added in another order, would come out otherwise.
TEST_F(DepreciationTest, SumsWithoutRowsAreTheRowsFigures)
{
    const QString classes[] = {QStringLiteral("자 재"), QStringLiteral("중장비"), QStringLiteral("경차량"), QString()};
    // The sizes are chosen so that the order of adding matters. The price 1e20 gives about 1.67e18
    // a month, where neighbouring doubles lie 256 apart, so a monthly 100 added to it afterwards
    // is lost, while several of them added up first can still change the result.
    const double prices[] = {61000, 7000.5, 1e20, 33333.3, 61000 + 1e-3, 9007199254740993.0};
    for (int i = 0; i < 60; ++i) {
        const QString date = QDate(2019, 1, 1).addDays(i * 37).toString(QStringLiteral("yyyy-MM-dd"));
        // The dates step by 37 days from January 2019 to December 2024, so some items are bought
        // only after the year asked for. Odd items get a negative price, and the classes take
        // turns, the empty class among them.
        const qint64 goods = item(date, prices[i % 6] * (i % 2 ? -1 : 1), classes[i % 4]);
        if (i % 3 == 0)
            CostRecordBuilder(goods).date(date).price(prices[(i + 1) % 6]).repay(QStringLiteral("적용")).insert();
    }
    const QString asked[] = {
        QStringLiteral("모두"),     QStringLiteral("자 재"), QStringLiteral("중장비"), QStringLiteral("경차량"), QString(),
        QStringLiteral("없는 분류")};
    for (int month : {1, 6, 12}) {
        SCOPED_TRACE(month);
        const FrmCalculation_3 rows = run(2023, month);
        FrmCalculation_3 sums;
        // Has to be set before the refresh, as the refresh is what either stores the rows or only
        // adds them up.
        sums.KeepRows(false);
        sums.SetFormMode(2023, month);
        ASSERT_TRUE(sums.Refresh_Sheet());
        EXPECT_TRUE(sums.rows().empty());
        for (const QString& c : asked) {
            // Exact equality is intended: a tolerance would hide a sum that was added up in
            // another order.
            EXPECT_EQ(rows.Get_Month_Prev(c), sums.Get_Month_Prev(c)) << qPrintable(c);
            EXPECT_EQ(rows.Get_Month_Now(c), sums.Get_Month_Now(c)) << qPrintable(c);
            EXPECT_EQ(rows.Get_Year_Prev(c), sums.Get_Year_Prev(c)) << qPrintable(c);
            EXPECT_EQ(rows.Get_Year_Now(c), sums.Get_Year_Now(c)) << qPrintable(c);
            EXPECT_EQ(rows.Get_Year_ToMonth(c), sums.Get_Year_ToMonth(c)) << qPrintable(c);
        }
        EXPECT_NE(0, rows.Get_Year_Now(QStringLiteral("모두")));
    }
}

TEST_F(DepreciationTest, AFailingSharedReadFailsEveryRun)
{
    item(QStringLiteral("2024-01-01"), 61000);
    // Dropped after the goods are inserted, so that the calculator's read is what fails and not
    // the setup.
    exec(QStringLiteral("DROP TABLE product_info"));
    const auto shared = std::make_shared<SharedDepreciableItems>(3);
    for (int month : {5, 6}) {
        FrmCalculation_3 calc;
        calc.ShareItemsRead(shared);
        calc.SetFormMode(2024, month);
        EXPECT_FALSE(calc.Refresh_Sheet());
        EXPECT_TRUE(calc.failure().has_value());
        EXPECT_EQ(0, calc.Get_Year_Now(QStringLiteral("모두")));
    }
    // The failed read is not tried again: the second month fails on the outcome the first one left
    // in the shared object.
    EXPECT_EQ(1, shared->reads());
    // A failure is reported through the return value and failure() alone; the calculator shows no
    // message itself.
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(DepreciationTest, FailingReadGivesNoFigures)
{
    item(QStringLiteral("2024-01-01"), 61000);
    exec(QStringLiteral("DROP TABLE product_info"));
    FrmCalculation_3 calc;
    calc.SetFormMode(2024, 6);
    EXPECT_FALSE(calc.Refresh_Sheet());
    EXPECT_TRUE(calc.failure().has_value());
    // After a failed read the getters can still be called and answer 0, so a caller has to look at
    // failure() to tell this from goods that depreciate nothing.
    EXPECT_EQ(0, calc.Get_Year_Now(QStringLiteral("모두")));
    EXPECT_TRUE(testMessages().records().empty());
}

}  // namespace
