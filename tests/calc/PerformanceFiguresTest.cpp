// The performance figures: revenue, operating cost and difference per column, from the equipment fees,
// the depreciation, the cash book and the second goods register; the half split, the millions, the
// periods, and the failure contract.
#include <gtest/gtest.h>

#include "SettlementFixture.h"
#include "calc/rules/FrmCalculation_5.h"
#include "core/AppState.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/CostRecordBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/builders/AccountBuilder.h"

namespace {

// Feeds cash book entries, goods and cost records into the performance calculator and checks
// single cells in won and the rounded millions. Row 1 holds revenue, row 2 depreciation and rows 3
// to 8 the other costs. Columns 1 to 3 are equipment, material and other for the month, 5 to 7 the
// same for the year up to that month, and 8 the year's total. Most tests save their data first and
// then call run(), since a run reads the database as it stands; the tests of failures and of
// reading ahead drive the calculator themselves.
class PerformanceFiguresTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        // The office code is a global, so it is set for each test rather than taken from whatever
        // ran before.
        g_nOfficeCode = 1;
    }
    // The defaults make an expense in February 2024, the month most tests ask for. Revenue needs
    // its category passed explicitly.
    void entry(const QString& name, double price, const QString& date = QStringLiteral("2024-02-10"),
               const QString& category = QStringLiteral("경비"))
    {
        AccountBuilder(name).category(category).price(price).date(date).insert();
    }
    // Uses EXPECT because ASSERT returns without a value and cannot stand in a function that
    // returns one. A run that is meant to fail therefore does not go through here.
    FrmCalculation_5 run(int year, int month, bool printYear)
    {
        FrmCalculation_5 calc;
        calc.SetFormMode(year, month, printYear);
        EXPECT_TRUE(calc.Refresh_Sheet());
        return calc;
    }
};

// The equipment share is half the amount rounded to a whole won, with exact halves going to the
// even number: 5 gives 2.5 and so 2, 7 gives 3.5 and so 4, -3 gives -1.5 and so -2. The large
// amounts do not fit in 32 bits.
TEST(PerformanceSplitTest, HalfAndHalfWithHalvesToEven)
{
    const std::pair<double, double> cases[] = {
        {5, 2}, {7, 4}, {1, 0}, {1234.6, 617}, {3, 2}, {5000000000.0, 2500000000.0}, {5000000001.0, 2500000000.0}, {-3, -2}};
    for (const auto& [total, equipment] : cases)
        EXPECT_EQ(equipment, FrmCalculation_5::EquipmentHalf(total)) << total;
}

TEST_F(PerformanceFiguresTest, CostItemsByName)
{
    struct Case {
        const char* name;
        QString item;
        QString category;
        int row;
        std::array<double, 3> cells;  // 장비, 자재, 기타 of the month
    };
    // The amount is always 1001, an odd number, so that the split shows: equipment gets 500.5
    // rounded to 500 and material the remaining 501. Rows 3 to 6 split in this way, while
    // consumables go whole to material and fuel whole to equipment. One entry can show in two
    // rows, either because its name holds both words or because a sales item is named like a cost.
    const Case cases[] = {
        {"site labour split", "현재직 급여(일용직포함)", "경비", 3, {500, 501, 0}},
        {"office labour", "종업원 퇴직급여 충당금", "경비", 4, {500, 501, 0}},
        {"management", "장비 관리비", "경비", 5, {500, 501, 0}},
        {"management with one blank more counts nowhere", "장비  관리비", "경비", 5, {0, 0, 0}},
        {"repair", "장비 수리비(차량 건설기계)", "경비", 6, {500, 501, 0}},
        {"consumables by a part of the name", "사무 소모품비 외", "경비", 7, {0, 1001, 0}},
        {"fuel by a part of the name", "차량 유류비", "경비", 8, {1001, 0, 0}},
        {"a name with both: fuel", "유류비 및 소모품비", "경비", 8, {1001, 0, 0}},
        {"a name with both: consumables", "유류비 및 소모품비", "경비", 7, {0, 1001, 0}},
        {"a sales item named like a cost is a cost too", "장비 관리비", "매 출 액", 5, {500, 501, 0}},
        {"a sales item named like a cost is revenue too", "장비 관리비", "매 출 액", 1, {0, 0, 1001}},
        {"own-site fee is not other revenue", "당사현장 장비 사용료", "매 출 액", 1, {0, 0, 0}},
        {"building depreciation", "건물 상각비", "경비", 2, {0, 0, 1001}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries left from the case before would add up; the case with two blanks expects 0 and
        // would find the 500 and 501 of the one above it.
        exec(QStringLiteral("DELETE FROM account WHERE account_code > 1"));
        entry(c.item, 1001, QStringLiteral("2024-02-10"), c.category);
        const FrmCalculation_5 calc = run(2024, 2, false);
        for (int col = 1; col <= 3; ++col)
            EXPECT_EQ(c.cells[size_t(col - 1)], calc.cell(c.row, col)) << "column " << col;
    }
}

TEST_F(PerformanceFiguresTest, CostRecordsOfTheSecondRegister)
{
    const qint64 prod = ProductBuilder().className(QStringLiteral("자 재")).insert();
    // The first and the last day of the month both count, here 1 and 29 February of a leap year.
    CostRecordBuilder(prod).kind(QStringLiteral("장비 관리비")).date(QStringLiteral("2024-02-29")).price(300).insert();
    CostRecordBuilder(prod).kind(QStringLiteral("트럭 유류비")).date(QStringLiteral("2024-02-01")).price(70).insert();
    CostRecordBuilder(prod).kind(QStringLiteral("장비 관리비")).date(QStringLiteral("2024-03-01")).price(9000).insert();
    entry(QStringLiteral("장비 관리비"), 100);
    const FrmCalculation_5 calc = run(2024, 2, true);
    // The register's 300 and the cash book's 100 meet in one row: 400, split 200 and 200.
    EXPECT_EQ(200, calc.cell(5, 1));
    EXPECT_EQ(200, calc.cell(5, 2));
    EXPECT_EQ(70, calc.cell(8, 1));
    // The year runs to the chosen month's end: the March record is not in it.
    EXPECT_EQ(400, calc.cell(5, 8));
}

TEST_F(PerformanceFiguresTest, RevenueByClassFromTheEquipmentFees)
{
    const Terms monthly{QStringLiteral("월당"), 1000000, 0, {}};
    const qint64 truck = goods(QStringLiteral("트럭"), QStringLiteral("경차량"));
    // The class differs from the truck's only by the blank at its end, which is enough to move its
    // fee to the material column.
    const qint64 blank = goods(QStringLiteral("트럭 2"), QStringLiteral("경차량 "));
    const qint64 pipe = goods(QStringLiteral("강관"), QStringLiteral("자 재"));
    stockIn(truck, kSite, QStringLiteral("2024-01-01"), 1, monthly);
    stockIn(blank, kSite, QStringLiteral("2024-02-01"), 1, monthly);
    stockIn(pipe, kSite, QStringLiteral("2024-01-01"), 2, monthly);
    entry(QStringLiteral("당사현장 장비 사용료"), 500000, QStringLiteral("2024-02-03"), QStringLiteral("매 출 액"));
    // Dated in January, so it shows in the year's other column and leaves the month's at 0.
    entry(QStringLiteral("임대 수입"), 250000, QStringLiteral("2024-01-03"), QStringLiteral("매 출 액"));

    const FrmCalculation_5 calc = run(2024, 2, true);
    // The truck's monthly 1000000 plus the own-site fee of 500000, which goes whole to equipment
    // and is not split.
    EXPECT_EQ(1500000, calc.cell(1, 1));
    EXPECT_EQ(3000000, calc.cell(1, 2));  // "경차량 " with its blank is no equipment class
    EXPECT_EQ(0, calc.cell(1, 3));
    EXPECT_EQ(2500000, calc.cell(1, 5));
    // The pipes bring 2 × 1000000 in each of two months and the second truck 1000000 in February,
    // 5000000 together.
    EXPECT_EQ(5000000, calc.cell(1, 6));
    EXPECT_EQ(250000, calc.cell(1, 7));
    EXPECT_EQ(2, calc.GetValue(QStringLiteral("사용료"), QStringLiteral("장비"), QStringLiteral("월")));
    // The year's 2500000, 5000000 and 250000 make 7750000, which rounds to 8 million.
    EXPECT_EQ(8, calc.GetValue(QStringLiteral("사용료"), QStringLiteral("계"), QStringLiteral("년")));
    EXPECT_EQ(QStringLiteral("2024년 02월"), calc.monthHeading());
    EXPECT_EQ(QStringLiteral("누 계(2024년 01월 ~ 02월)"), calc.yearHeading());

    // With the year flag off the year columns stay 0.
    const FrmCalculation_5 monthOnly = run(2024, 2, false);
    for (int col = 5; col <= 8; ++col)
        EXPECT_EQ(0, monthOnly.cell(1, col));
    EXPECT_EQ(0, monthOnly.GetValue(QStringLiteral("사용료"), QStringLiteral("계"), QStringLiteral("년")));
}

// The own-site fee that counts as equipment revenue when there are goods gives 0 when there are
// none. The rest of the run goes on as usual, as the labour cost of 10 split to 5 shows.
TEST_F(PerformanceFiguresTest, WithoutGoodsTheOwnSiteFeesAreNotRead)
{
    entry(QStringLiteral("당사현장 장비 사용료"), 500000, QStringLiteral("2024-02-03"), QStringLiteral("매 출 액"));
    entry(QStringLiteral("현재직 급여(일용직포함)"), 10);
    const FrmCalculation_5 calc = run(2024, 2, true);
    EXPECT_EQ(0, calc.cell(1, 1));
    EXPECT_EQ(5, calc.cell(3, 1));
}

TEST_F(PerformanceFiguresTest, DepreciationToTheChosenMonth)
{
    ProductBuilder().className(QStringLiteral("중장비")).bought(QStringLiteral("2023-06-01"), 61000).insert();
    ProductBuilder().className(QStringLiteral("측량기")).bought(QStringLiteral("2024-02-15"), 121000).insert();
    const FrmCalculation_5 calc = run(2024, 3, true);
    EXPECT_EQ(1000, calc.cell(2, 1));
    EXPECT_EQ(2000, calc.cell(2, 2));
    // The first item costs 1000 a month, so January to March make 3000.
    EXPECT_EQ(3000, calc.cell(2, 5));
    // The item bought on 15 February costs 2000 a month and has 4000 by March, so the month of
    // purchase counts in full.
    EXPECT_EQ(4000, calc.cell(2, 6));
}

TEST_F(PerformanceFiguresTest, MillionsRoundedEachOnItsOwn)
{
    struct Case {
        double revenue;
        double cost;
        // Expected figures in millions. The difference is rounded from the won amounts and not
        // taken from the two rounded figures: 1500000 less 500000 is 1, though the figures beside
        // it read 2 and 0.
        qint64 use, operating, difference;
    };
    const Case cases[] = {
        {1500000, 500000, 2, 0, 1}, {2500000, 0, 2, 0, 2},  {3500000, 0, 4, 0, 4},
        {499999, 0, 0, 0, 0},       {0, 1500000, 0, 2, -2}, {5000000000.0, 0, 5000, 0, 5000},
    };
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM account WHERE account_code > 1"));
        // Revenue falls on the last day of February and the cost on the first, so both ends of the
        // month are needed for the figures.
        entry(QStringLiteral("임대 수입"), c.revenue, QStringLiteral("2024-02-29"), QStringLiteral("매 출 액"));
        entry(QStringLiteral("건물 상각비"), c.cost, QStringLiteral("2024-02-01"));
        const FrmCalculation_5 calc = run(2024, 2, false);
        const QString other = QStringLiteral("기타");
        const QString m = QStringLiteral("월");
        EXPECT_EQ(c.use, calc.GetValue(QStringLiteral("사용료"), other, m)) << c.revenue;
        EXPECT_EQ(c.operating, calc.GetValue(QStringLiteral("운영비용"), other, m)) << c.cost;
        EXPECT_EQ(c.difference, calc.GetValue(QStringLiteral("차액"), other, m)) << c.revenue;
        // Only the other column holds amounts here, so the total must equal it.
        EXPECT_EQ(c.use, calc.GetValue(QStringLiteral("사용료"), QStringLiteral("계"), m));
        // A row, column or period name that is not known exactly gives 0, even when it differs by
        // a single blank.
        for (const auto& [row, col, check] :
             {std::tuple{"매출", "기타", "월"}, std::tuple{"사용료", "기 타", "월"}, std::tuple{"사용료", "기타", "달"}})
            EXPECT_EQ(0, calc.GetValue(QString::fromUtf8(row), QString::fromUtf8(col), QString::fromUtf8(check)));
    }
    // A 5,000,000,000-won cost split half and half.
    exec(QStringLiteral("DELETE FROM account WHERE account_code > 1"));
    entry(QStringLiteral("장비 관리비"), 5000000000.0);
    const FrmCalculation_5 calc = run(2024, 2, false);
    EXPECT_EQ(2500000000.0, calc.cell(5, 1));
    EXPECT_EQ(5000, calc.GetValue(QStringLiteral("운영비용"), QStringLiteral("계"), QStringLiteral("월")));
}

// The amounts 7, 11 and 13 are chosen so that a sum tells which entries went into it. February
// ends on the 29th in 2024 and on the 28th in 2023, and the entry of 1 March 2023 joins only when
// the year runs to March: 13 + 11 = 24.
TEST_F(PerformanceFiguresTest, MonthPeriodsOfFebruary)
{
    entry(QStringLiteral("건물 상각비"), 7, QStringLiteral("2024-02-29"));
    entry(QStringLiteral("건물 상각비"), 11, QStringLiteral("2023-03-01"));
    entry(QStringLiteral("건물 상각비"), 13, QStringLiteral("2023-02-28"));
    EXPECT_EQ(7, run(2024, 2, false).cell(2, 3));
    EXPECT_EQ(13, run(2023, 2, false).cell(2, 3));
    EXPECT_EQ(13, run(2023, 2, true).cell(2, 7));
    EXPECT_EQ(24, run(2023, 3, true).cell(2, 7));
}

TEST_F(PerformanceFiguresTest, FailingSumGivesNoFigures)
{
    entry(QStringLiteral("임대 수입"), 3000000, QStringLiteral("2024-02-10"), QStringLiteral("매 출 액"));
    FrmCalculation_5 calc;
    calc.SetFormMode(2024, 2, true);
    // This run must succeed first, so that there are figures which the failing runs below have to
    // clear.
    ASSERT_TRUE(calc.Refresh_Sheet());
    EXPECT_EQ(3, calc.GetValue(QStringLiteral("사용료"), QStringLiteral("기타"), QStringLiteral("월")));
    for (const char* table : {"product_info", "product_move"}) {
        SCOPED_TRACE(table);
        if (QString::fromLatin1(table) == QStringLiteral("product_move"))
            ProductBuilder().className(QStringLiteral("중장비")).insert();
        exec(QStringLiteral("DROP TABLE ") + QString::fromLatin1(table));
        EXPECT_FALSE(calc.Refresh_Sheet());
        EXPECT_TRUE(calc.failure().has_value());
        // After a failure the getters give 0 instead of the 3 million from the good run.
        EXPECT_EQ(0, calc.GetValue(QStringLiteral("사용료"), QStringLiteral("기타"), QStringLiteral("월")));
        EXPECT_EQ(0, calc.cell(1, 3));
    }
    // The calculator keeps the failure for its caller and shows no message itself.
    EXPECT_TRUE(testMessages().records().empty());
}

// A run read ahead (as a report reads everything before its read of the ledger) takes the sums and the
// depreciable items as they were then and reads none itself: what is saved in between shows in the next
// run, which reads on its own. A read ahead that fails fails the run it was for, and shows nothing.
TEST_F(PerformanceFiguresTest, ARunReadAheadTakesWhatWasReadThen)
{
    ProductBuilder().className(QStringLiteral("중장비")).bought(QStringLiteral("2023-06-01"), 61000).insert();
    entry(QStringLiteral("현재직 급여(일용직포함)"), 10);
    FrmCalculation_5 calc;
    calc.SetFormMode(2024, 3, true);
    // Comes after SetFormMode, because what is read depends on the period. The entry and the item
    // saved below come too late for the next run.
    calc.ReadAhead();
    entry(QStringLiteral("현재직 급여(일용직포함)"), 20);
    ProductBuilder().className(QStringLiteral("중장비")).bought(QStringLiteral("2024-02-15"), 121000).insert();
    ASSERT_TRUE(calc.Refresh_Sheet());
    // Half of the first entry's 10. The entry is from February and the chosen month is March, so
    // it shows in the year column.
    EXPECT_EQ(5, calc.cell(3, 5));
    EXPECT_EQ(1000, calc.cell(2, 1));
    // What was read ahead serves one run only. This run reads afresh and finds 10 + 20 = 30, half
    // of which is 15, and depreciation of 1000 + 2000 a month.
    ASSERT_TRUE(calc.Refresh_Sheet());
    EXPECT_EQ(15, calc.cell(3, 5));
    EXPECT_EQ(3000, calc.cell(2, 1));

    exec(QStringLiteral("DROP TABLE product_info"));
    // Returns nothing to check, so the failure comes out only in the Refresh_Sheet that follows,
    // which also clears the 15 from the run before.
    calc.ReadAhead();
    EXPECT_FALSE(calc.Refresh_Sheet());
    EXPECT_TRUE(calc.failure().has_value());
    EXPECT_EQ(0, calc.cell(3, 5));
    EXPECT_TRUE(testMessages().records().empty());
}

}  // namespace
