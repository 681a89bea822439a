// The usage-fee statement calculator as the collection statements drive it: settings, runs, the class
// sums and the row getters, month and cumulative instances, and the failure contract.
#include <gtest/gtest.h>

#include "SettlementFixture.h"
#include "calc/rules/FrmCalculation_1.h"
#include "core/Clock.h"
#include "support/ScriptedMessageService.h"

namespace {

// Runs the usage-fee calculator against a small ledger and checks the rows and sums it gives. The
// fixture stocks three goods at one site on different fee terms, and tests that need other goods
// put them at a second site so that the row counts stay apart. A test hands over its settings with
// SetFormMode, calls Refresh_Sheet, and only then reads the getters, which answer from the last
// run. The flag that closes the settings chooses between the month alone and the cumulative
// figure.
const Terms kMonthly{QStringLiteral("월당"), 30000, 1000, {}};
const Terms kDaily{QStringLiteral("일당"), 30000, 1000, {}};

class FrmCalculation_1Test : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        drill = goods(QStringLiteral("드릴"), QStringLiteral("소형장비"));
        crane = goods(QStringLiteral("크레인"), QStringLiteral("중장비"));
        plank = goods(QStringLiteral("합판"), QStringLiteral("자 재"));
        // Only the crane gets a car number, so one row shows it and the planks' row shows the
        // empty text.
        exec(QStringLiteral("UPDATE product SET prod_car_number = '12가3456' WHERE prod_code = ?"), {crane});
        // Stocked in February, so a March month run has no row for the drills, while a cumulative
        // run to March charges 2 × 30000 = 60000.
        stockIn(drill, kSite, QStringLiteral("2011-02-10"), 2, kMonthly);
        // Charged by the day with the first day included: 11 to 31 March is 21 days, or 21000.
        stockIn(crane, kSite, QStringLiteral("2011-03-11"), 1, kDaily);
        // Goods on these terms still get a row, with price and total 0, so they count in rowCount.
        stockIn(plank, kSite, QStringLiteral("2011-03-01"), 10, {QStringLiteral("미적용"), 0, 0, {}});
    }
    qint64 drill = 0;
    qint64 crane = 0;
    qint64 plank = 0;
};

TEST_F(FrmCalculation_1Test, RowsAndGettersOfTheMonth)
{
    FrmCalculation_1 calc;
    calc.SetFormMode(nullptr, kSite.site(), kSite.client(), 2011, 3, QStringLiteral("모두보기"), false);
    ASSERT_TRUE(calc.Refresh_Sheet());
    ASSERT_EQ(2, calc.rowCount());
    // Rows in goods order: the crane (21 days × 1000), the planks (not charged).
    EXPECT_EQ(QStringLiteral("크레인"), calc.GetName(1));
    EXPECT_EQ(QStringLiteral("크레인 규격"), calc.GetStand(1));
    EXPECT_EQ(QStringLiteral("12가3456"), calc.GetCarNumber(1));
    EXPECT_EQ(1, calc.GetCount(1));
    EXPECT_EQ(1000, calc.GetMDPrice(1));
    EXPECT_EQ(21000, calc.GetTotal(1));
    EXPECT_EQ(QString(), calc.GetBigo(1));
    EXPECT_EQ(QString(), calc.GetCarNumber(2));
    EXPECT_EQ(0, calc.GetMDPrice(2));
    EXPECT_EQ(0, calc.GetTotal(2));
    // Rows are numbered from 1. With two rows, 0, 3 and -1 are all outside and must give empty
    // values rather than fail.
    for (const int outside : {0, 3, -1}) {
        EXPECT_EQ(QString(), calc.GetName(outside));
        EXPECT_EQ(0, calc.GetCount(outside));
        EXPECT_EQ(0, calc.GetTotal(outside));
    }
    EXPECT_EQ(21000, calc.GetPrice(QStringLiteral("중장비")));
    EXPECT_EQ(0, calc.GetPrice(QStringLiteral("소형장비")));
    EXPECT_EQ(0, calc.GetPrice(QStringLiteral("자재")));
}

// The daily basis takes the day price and the monthly basis the month price. A basis that is
// neither, be it blank or unknown, gives 0 although both prices are filled in.
TEST_F(FrmCalculation_1Test, UnitPriceByFeeBasis)
{
    const qint64 other = goods(QStringLiteral("기타"));
    const char* bases[] = {"일당", "월당", "미적용", "", "주당"};
    const double prices[] = {1000, 30000, 0, 0, 0};
    // Each stock-in has its own date, 1 to 5 March, and the rows come back in that order, so row n
    // belongs to bases[n - 1].
    for (int i = 0; i < 5; ++i)
        stockIn(other, kOtherSite, QStringLiteral("2011-03-0%1").arg(i + 1), 1, {QString::fromUtf8(bases[i]), 30000, 1000, {}});
    FrmCalculation_1 calc;
    calc.SetFormMode(nullptr, kOtherSite.site(), kOtherSite.client(), 2011, 3, QStringLiteral("모두보기"), false);
    ASSERT_TRUE(calc.Refresh_Sheet());
    ASSERT_EQ(5, calc.rowCount());
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(prices[row - 1], calc.GetMDPrice(row)) << bases[row - 1];
}

// As the collection statement does: one instance for the month, a fresh one for the cumulative figure.
TEST_F(FrmCalculation_1Test, MonthAndCumulativeInstances)
{
    // Several classes go in as one text, with the quotes between the names but not the outermost
    // pair.
    const QString equipment = QStringLiteral("소형장비', '시험기구', '중장비', '측량기");
    FrmCalculation_1 month;
    month.SetFormMode(nullptr, kSite.site(), kSite.client(), 2011, 3, equipment, false);
    ASSERT_TRUE(month.Refresh_Sheet());
    FrmCalculation_1 cumulative;
    cumulative.SetFormMode(nullptr, kSite.site(), kSite.client(), 2011, 3, equipment, true);
    ASSERT_TRUE(cumulative.Refresh_Sheet());

    EXPECT_EQ(0, month.GetPrice(QStringLiteral("소형장비")));
    EXPECT_EQ(30000 * 2, cumulative.GetPrice(QStringLiteral("소형장비")));
    EXPECT_EQ(21000, month.GetPrice(QStringLiteral("중장비")));
    EXPECT_EQ(21000, cumulative.GetPrice(QStringLiteral("중장비")));
    EXPECT_EQ(0, cumulative.GetPrice(QStringLiteral("자 재")));  // not in the filter
    // The month holds the crane only; the cumulative run adds the drills from February. The
    // planks' class is not in the list, so they appear in neither.
    EXPECT_EQ(1, month.rowCount());
    EXPECT_EQ(2, cumulative.rowCount());
}

TEST_F(FrmCalculation_1Test, EveryRunStartsFromNoRows)
{
    FrmCalculation_1 calc;
    // Before any settings: location (0, 0), no rows.
    EXPECT_TRUE(calc.Refresh_Sheet());
    EXPECT_EQ(0, calc.rowCount());

    // The cumulative run covers all three stock-ins, so a second run that added to the old rows
    // would show 6.
    calc.SetFormMode(nullptr, kSite.site(), kSite.client(), 2011, 3, QStringLiteral("모두보기"), true);
    ASSERT_TRUE(calc.Refresh_Sheet());
    EXPECT_EQ(3, calc.rowCount());
    ASSERT_TRUE(calc.Refresh_Sheet());
    EXPECT_EQ(3, calc.rowCount());
    // The planks came in March, so an April month run finds nothing, and the three earlier rows
    // must be gone.
    calc.SetFormMode(nullptr, kSite.site(), kSite.client(), 2011, 4, QStringLiteral("자 재"), false);
    ASSERT_TRUE(calc.Refresh_Sheet());
    EXPECT_EQ(0, calc.rowCount());
}

// The year is computed as itself, also outside the years the windows list.
TEST_F(FrmCalculation_1Test, AnyYearIsComputedAsItself)
{
    // Taken from today's date, so the year stays ahead of the present whenever the test runs.
    const int far = Clock::today().year() + 11;
    const qint64 old = goods(QStringLiteral("오래된 물품"));
    stockIn(old, kOtherSite, QStringLiteral("1989-06-03"), 1, kDaily);
    stockIn(old, kOtherSite, QStringLiteral("%1-06-05").arg(far), 2, kDaily);
    // The counts differ, 1 and 2, so a run that fell back on the other year would be noticed.
    for (const auto& [year, count] : {std::pair{1989, 1.0}, std::pair{far, 2.0}}) {
        SCOPED_TRACE(year);
        FrmCalculation_1 calc;
        calc.SetFormMode(nullptr, kOtherSite.site(), kOtherSite.client(), year, 6, QStringLiteral("모두보기"), false);
        ASSERT_TRUE(calc.Refresh_Sheet());
        ASSERT_EQ(1, calc.rowCount());
        EXPECT_EQ(count, calc.GetCount(1));
    }
}

// A failing read: no rows, no sums, the failure handed to the caller and nothing shown until the caller
// shows it once.
TEST_F(FrmCalculation_1Test, FailingReadLeavesNoRowsAndShowsOnce)
{
    for (const FailingSource::Step step : {FailingSource::Step::Deliveries, FailingSource::Step::Departures}) {
        // The pass before this one showed a message, which would break the check below that a run
        // by itself shows none.
        testMessages().clear();
        // Declared before the calculator that is built on it, so it is destroyed after it.
        FailingSource source(step);
        FrmCalculation_1 calc(source);
        calc.SetFormMode(nullptr, kSite.site(), kSite.client(), 2011, 3, QStringLiteral("모두보기"), true);
        EXPECT_FALSE(calc.Refresh_Sheet());
        ASSERT_TRUE(calc.failure().has_value());
        EXPECT_EQ(0, calc.rowCount());
        EXPECT_EQ(0, calc.GetPrice(QStringLiteral("중장비")));
        EXPECT_EQ(QString(), calc.GetName(1));
        EXPECT_TRUE(testMessages().records().empty());
        Calc::ShowCalcFailure(*calc.failure());
        // Stops here unless there is exactly one record, because lastBox below needs one to look
        // at.
        ASSERT_EQ(1u, testMessages().records().size());
        EXPECT_TRUE(testMessages().lastBox().text.startsWith(QStringLiteral("database is locked")));
    }
    // A run after a failure that succeeds holds its rows again.
    FrmCalculation_1 calc;
    calc.SetFormMode(nullptr, kSite.site(), kSite.client(), 2011, 3, QStringLiteral("모두보기"), false);
    EXPECT_TRUE(calc.Refresh_Sheet());
    EXPECT_FALSE(calc.failure().has_value());
    EXPECT_EQ(2, calc.rowCount());
}

}  // namespace
