// The profit and loss analysis "손익 분석": the half-and-half split, the equipment classes, the matrix
// over a small cash book and cost register with fake fee and depreciation calculators (their periods,
// the item rules, the year ending with the chosen month), and the window by keys with its three
// row-header columns and a failing calculator.
#include "ReportsFixture.h"
#include "grid/SpreadGrid.h"
#include "reports/rules/ProfitLossAnalysis.h"
#include "reports/rules/ReportProgress.h"
#include "reports/windows/FrmReport_9.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/CostRecordBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/fakes/FakeCalculators.h"
#include "support/WindowLook.h"
#include "support/builders/AccountBuilder.h"

namespace {

using ProfitLossAnalysis::Matrix;
using Period = std::tuple<QString, QString, QString>;

// Feeds the profit and loss calculation from two sources: rows inserted into the test database and
// figures scripted for the fake calculators. A test fills the scripts, then calls run() for the
// bare matrix or opens the window with factories over the same scripts. Because the scripts are
// shared, a test can change figures or set a failure after the factories exist, and can read back
// which calls were made. Calls pile up in a script over several runs within one test.
class ProfitLossAnalysisTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        fees = std::make_shared<FakeEquipmentFees::Script>();
        dep = std::make_shared<FakeDepreciation::Script>();
    }
    // Inserts one cash book row. The category defaults to the expense one, so rows meant for sales
    // must pass "매 출 액" themselves.
    void entry(const QString& name, double price, const QString& date, const QString& category = QStringLiteral("경비"))
    {
        AccountBuilder(name).category(category).price(price).date(date).insert();
    }
    // Inserts one ordinary product and returns its id for cost records. The class name goes in
    // untouched, so a trailing blank survives and makes a class of its own.
    qint64 goods(const QString& className)
    {
        return ProductBuilder().name(QStringLiteral("품목 ") + className).ordinary().className(className).insert();
    }
    // Calculates without a window. The factories are built anew for each run but over the
    // fixture's scripts, so figures set beforehand are found and the calls stay readable
    // afterwards.
    Matrix run(int year, int month)
    {
        NoReportProgress progress;
        return ProfitLossAnalysis::run(year, month, FakeEquipmentFees::factory(fees), FakeDepreciation::factory(dep), progress,
                                       QStringLiteral("손익 분석"));
    }
    std::shared_ptr<FakeEquipmentFees::Script> fees;
    std::shared_ptr<FakeDepreciation::Script> dep;
};

TEST_F(ProfitLossAnalysisTest, SplitGivesTheEvenHalfToEquipmentAndTheRestToMaterials)
{
    struct Case {
        double total, equipment, materials;
    };
    // Halves ending in .5 go to the even neighbour: 5 gives 2.5 and so 2, while 7 gives 3.5 and so
    // 4. Only the equipment share is rounded; 3.4 gives 1.7, so 2, and leaves 1.4 to materials.
    // The last total exceeds 32 bits, so an int on the way would break it.
    const Case cases[] = {{5, 2, 3},    {3, 2, 1},     {7, 4, 3}, {1, 0, 1},
                          {-3, -2, -1}, {3.4, 2, 1.4}, {0, 0, 0}, {5000000001.0, 2500000000.0, 2500000001.0}};
    for (const Case& c : cases) {
        const double e = ProfitLossAnalysis::equipmentShare(c.total);
        EXPECT_DOUBLE_EQ(c.equipment, e) << c.total;
        // The remainder is a floating-point difference, as with 3.4 - 2, so it is compared with a
        // tolerance.
        EXPECT_NEAR(c.materials, c.total - e, 1e-9) << c.total;
    }
}

TEST_F(ProfitLossAnalysisTest, OnlyTheThreeExactClassesAreEquipment)
{
    // The comparison does not trim: one blank before or after a valid name already makes the class
    // non-equipment.
    const std::pair<const char*, bool> cases[] = {{"경차량", true},   {"중장비", true}, {"소형장비", true},  {"경차량 ", false},
                                                  {" 중장비", false}, {"자 재", false}, {"시험기구", false}, {"", false}};
    for (const auto& [name, equipment] : cases)
        EXPECT_EQ(equipment, ProfitLossAnalysis::isEquipmentClass(QString::fromUtf8(name))) << name;
}

TEST_F(ProfitLossAnalysisTest, MatrixOfTheMonthAndOfTheYearToTheMonth)
{
    goods(QStringLiteral("중장비"));
    // The trailing blank puts this class's fees under materials, which is where the 10 in the
    // month's sales row comes from.
    goods(QStringLiteral("경차량 "));
    const qint64 prod = goods(QStringLiteral("자 재"));
    const QString monthFrom = QStringLiteral("2024-05-01"), monthTo = QStringLiteral("2024-05-31"),
                  yearFrom = QStringLiteral("2024-01-01");
    // A fee is found only under its exact class and period. Month and year figures are scripted
    // separately and deliberately do not add up, so a mixed-up period shows in the result.
    fees->fees[Period{QStringLiteral("중장비"), monthFrom, monthTo}] = {{1, 100}};
    fees->fees[Period{QStringLiteral("중장비"), yearFrom, monthTo}] = {{1, 3000000000.0}};
    fees->fees[Period{QStringLiteral("경차량 "), monthFrom, monthTo}] = {{2, 10}};
    fees->fees[Period{QStringLiteral("자 재"), yearFrom, monthTo}] = {{3, 20}};
    // The matrix takes the second figure for the month and the fifth for the year. The 999 must
    // not turn up anywhere.
    dep->figures[{2024, 5}][QStringLiteral("중장비")] = {0, 7, 0, 999, 35};
    dep->figures[{2024, 5}][QStringLiteral("자 재")] = {0, 2, 0, 999, 10};

    // Dated on the last day of the month, so it counts in both halves: 1000 + 100 in fees gives
    // 1100 for the month's equipment sales.
    entry(QStringLiteral("당사현장 장비 사용료"), 1000, QStringLiteral("2024-05-31"), QStringLiteral("매 출 액"));
    entry(QStringLiteral("당사현장 자재 사용료"), 500, QStringLiteral("2024-02-01"), QStringLiteral("매 출 액"));
    entry(QStringLiteral("고철 매각"), 40, QStringLiteral("2024-05-01"), QStringLiteral("매 출 액"));
    entry(QStringLiteral("고철 매각"), 9999, QStringLiteral("2024-12-31"), QStringLiteral("매 출 액"));  // after May: nowhere
    entry(QStringLiteral("건물 상각비"), 6, QStringLiteral("2024-03-01"));
    entry(QStringLiteral("현재직 급여(일용직포함)"), 5, QStringLiteral("2024-05-15"));
    entry(QStringLiteral("종업원 급여,상여"), 3, QStringLiteral("2024-05-15"));
    entry(QStringLiteral("종업원 퇴직급여 충당금"), 4, QStringLiteral("2024-04-15"));
    entry(QStringLiteral("장비 관리비"), 7, QStringLiteral("2024-05-15"));
    entry(QStringLiteral("장비 관리비 외"), 1000, QStringLiteral("2024-05-15"));  // not management
    // A cost register row joins the cash book's before the split: 7 + 2 = 9 gives 4 and 5.
    // Splitting each amount by itself would give 5 and 4.
    CostRecordBuilder(prod).kind(QStringLiteral("장비 관리비")).date(QStringLiteral("2024-05-31")).price(2).insert();
    entry(QStringLiteral("장비 수리비(차량 건설기계)"), -3, QStringLiteral("2024-05-02"));
    entry(QStringLiteral("사무 소모품비 등"), 11, QStringLiteral("2024-05-02"));
    CostRecordBuilder(prod).kind(QStringLiteral("타이어 소모품비")).date(QStringLiteral("2024-01-02")).price(4).insert();
    // Fuel is matched with text around the item name, unlike management above, where an added word
    // excludes the entry. It goes to equipment undivided.
    entry(QStringLiteral("트럭 유류비 정산"), 13, QStringLiteral("2024-05-20"));

    const Matrix x = run(2024, 5);
    // Each class once per half, with the periods of the month and of January to the end of May.
    EXPECT_EQ((std::vector<Period>{{QStringLiteral("경차량 "), monthFrom, monthTo},
                                   {QStringLiteral("자 재"), monthFrom, monthTo},
                                   {QStringLiteral("중장비"), monthFrom, monthTo},
                                   {QStringLiteral("경차량 "), yearFrom, monthTo},
                                   {QStringLiteral("자 재"), yearFrom, monthTo},
                                   {QStringLiteral("중장비"), yearFrom, monthTo}}),
              fees->calls);
    // One depreciation call serves both halves, since its figures carry the month and the year
    // together.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2024, 5}}), dep->calls);
    // Columns are equipment, materials, other and total, first for the month and then for the year
    // to date. The cost total sums the seven rows above it, for example 7 + 2 + 2 + 4 - 2 + 0 + 13
    // = 26, and gross profit is sales less that: 1100 - 26 = 1074.
    const std::array<double, 8> expected[] = {
        {1100, 10, 40, 1150, 3000001000.0, 520, 40, 3000001560.0},   // sales
        {7, 2, 0, 9, 35, 10, 6, 51},                                 // depreciation: January to May
        {2, 3, 0, 5, 2, 3, 0, 5},                                    // site labour
        {2, 1, 0, 3, 4, 3, 0, 7},                                    // office labour
        {4, 5, 0, 9, 4, 5, 0, 9},                                    // management 7 + 2
        {-2, -1, 0, -3, -2, -1, 0, -3},                              // repairs
        {0, 11, 0, 11, 0, 15, 0, 15},                                // materials
        {13, 0, 0, 13, 13, 0, 0, 13},                                // fuel
        {26, 21, 0, 47, 56, 35, 6, 97},                              // cost total
        {1074, -11, 40, 1103, 3000000944.0, 485, 34, 3000001463.0},  // gross profit
    };
    for (size_t r = 0; r < 10; ++r)
        for (size_t c = 0; c < 8; ++c)
            EXPECT_DOUBLE_EQ(expected[r][c], x[r][c]) << "row " << r + 1 << " col " << c + 1;
}

TEST_F(ProfitLossAnalysisTest, DecemberThirtyFirstCountsInTheYearOnlyForDecember)
{
    entry(QStringLiteral("트럭 유류비"), 8, QStringLiteral("2024-12-31"));
    entry(QStringLiteral("트럭 유류비"), 1, QStringLiteral("2024-11-30"));
    struct Case {
        int month;
        double monthFuel, yearFuel;
    };
    // November must not see the 8 of December 31, in either half; December has 8 for the month and
    // 8 + 1 = 9 for the year. January shows that later entries do not leak back.
    const Case cases[] = {{11, 1, 1}, {12, 8, 9}, {1, 0, 0}};
    for (const Case& c : cases) {
        const Matrix x = run(2024, c.month);
        // Row 7 is fuel; columns 0 and 4 are its equipment share for the month and for the year.
        EXPECT_DOUBLE_EQ(c.monthFuel, x[7][0]) << c.month;
        EXPECT_DOUBLE_EQ(c.yearFuel, x[7][4]) << c.month;
    }
    // Without goods no calculator runs, and the own-site fee items stay out of the sales row.
    entry(QStringLiteral("당사현장 장비 사용료"), 100, QStringLiteral("2024-12-01"), QStringLiteral("매 출 액"));
    const Matrix x = run(2024, 12);
    EXPECT_TRUE(fees->calls.empty());
    EXPECT_TRUE(dep->calls.empty());
    EXPECT_DOUBLE_EQ(0, x[0][0]);
}

TEST_F(ProfitLossAnalysisTest, WindowByKeysWithThreeRowHeaderColumnsAndAFailingCalculator)
{
    // The clock is set before the window opens, because the report's month is expected to come
    // from it: May 2024 without any key choosing it.
    Clock::setNow(QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    goods(QStringLiteral("중장비"));
    // The period runs to the end of the month although the clock stands at the 20th.
    fees->fees[Period{QStringLiteral("중장비"), QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31")}] = {{1, 1234567}};
    entry(QStringLiteral("현재직 급여(일용직포함)"), 7, QStringLiteral("2024-05-15"));
    FrmReport_9& report = open(new FrmReport_9(FakeEquipmentFees::factory(fees), FakeDepreciation::factory(dep)));
    SpreadGrid& grid = report.spList();
    EXPECT_EQ(QStringLiteral("현재달"), grid.sheet().text(1, Spread::kHeader));
    EXPECT_EQ(3, grid.RowHeaderCols());
    // Header rows count from 1: the first column joins rows 2 to 9, the costs with their total,
    // and row 10 spans all three columns. Model indexes below count from 0.
    EXPECT_EQ(QRect(0, 2, 1, 8), grid.RowHeaderSpanAt(0, 5));
    EXPECT_EQ(QRect(0, 10, 3, 1), grid.RowHeaderSpanAt(2, 10));
    EXPECT_EQ(QStringLiteral("유 류 대"), grid.RowHeaderText(1, 8));

    press(report, Qt::Key_F5);
    EXPECT_EQ(QStringLiteral("2024년 05월"), grid.sheet().text(1, Spread::kHeader));
    EXPECT_EQ(QStringLiteral("누 계(2024년 01월 ~ 05월)"), grid.sheet().text(5, Spread::kHeader));
    EXPECT_EQ(QStringLiteral("1,234,567"), grid.model()->index(0, 0).data().toString());
    // Site labour of 7 is split through the window too: 3.5 goes to the even 4, leaving 3.
    EXPECT_EQ(QStringLiteral("4"), grid.model()->index(2, 0).data().toString());
    EXPECT_EQ(QStringLiteral("3"), grid.model()->index(2, 1).data().toString());
    WindowLook::grab(report, QStringLiteral("FrmReport_9"));

    // The open window's factory shares this script, so the failure reaches its next query without
    // reopening it.
    fees->failure = AppError(3021, QStringLiteral("no such table: product_move"));
    testMessages().clear();
    press(report, Qt::Key_F5);
    EXPECT_EQ(1, testMessages().boxTexts().size());
    // The rows of the earlier successful query must go, so old figures cannot be taken for the
    // result of the failed one.
    EXPECT_EQ(0, grid.MaxRows());

    fees->failure.reset();
    press(report, Qt::Key_F5);
    // The same window recovers once the failure is lifted: all ten rows and their headers are back
    // after being emptied.
    EXPECT_EQ(10, grid.MaxRows());
    EXPECT_EQ(QStringLiteral("매출이익"), grid.RowHeaderText(0, 10));
    EXPECT_EQ(QStringLiteral("1,234,567"), grid.model()->index(0, 0).data().toString());
}

}  // namespace
