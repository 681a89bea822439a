// The work performance report "업무 실적 보고": block headings across the year boundary, the ratio
// texts, the three calculator runs with their periods, large figures, the progress, the window driven
// by keys, a failing calculator, and figures too large to be whole numbers refused.
#include "ReportsFixture.h"
#include "grid/SpreadGrid.h"
#include "reports/rules/ReportProgress.h"
#include "reports/rules/WorkPerformance.h"
#include "reports/windows/FrmReport_10.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/AccountBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/fakes/FakeCalculators.h"
#include "support/WindowLook.h"

namespace {

/// Progress that counts what it was told.
class CountingProgress final : public ReportProgress {
public:
    // The parameters have the same names as the members, so this-> is needed to store them.
    void start(const QString& title, qint64 total) override
    {
        this->title = title;
        this->total = total;
    }
    // Counted apart from total, so a test can check that the announced number of steps is really
    // taken.
    void step() override { ++steps; }
    void finish() override { ++finished; }
    QString title;
    qint64 total = 0;
    int steps = 0;
    int finished = 0;
};

using Key = std::tuple<QString, QString, QString>;

// Needs nothing beyond the base fixture. Headings and ratios are tested as plain functions, the
// three runs with a scripted calculator and no window, and the window first with that script and
// then with the real calculator on ledger rows. In the scripts a figure is found by year and
// month, then by a key of row, group and 월 or 년.
class WorkPerformanceTest : public ReportsFixture {};

TEST_F(WorkPerformanceTest, BlockHeadingsReachIntoTheYearBefore)
{
    struct Case {
        int year, month;
        QStringList headings;
    };
    // The three month blocks end with the chosen month, so January reaches back two months into
    // the old year, February one and March none. The cumulative heading starts at 01 of the chosen
    // year in all cases: for January it reads 01월~01월.
    const Case cases[] = {
        {2024,
         1,
         {QStringLiteral("2023년 11월"), QStringLiteral("2023년 12월"), QStringLiteral("2024년 01월"),
          QStringLiteral("누 계(01월~01월)")}},
        {2024,
         2,
         {QStringLiteral("2023년 12월"), QStringLiteral("2024년 01월"), QStringLiteral("2024년 02월"),
          QStringLiteral("누 계(01월~02월)")}},
        {2024,
         3,
         {QStringLiteral("2024년 01월"), QStringLiteral("2024년 02월"), QStringLiteral("2024년 03월"),
          QStringLiteral("누 계(01월~03월)")}},
        {2024,
         12,
         {QStringLiteral("2024년 10월"), QStringLiteral("2024년 11월"), QStringLiteral("2024년 12월"),
          QStringLiteral("누 계(01월~12월)")}},
        {1990,
         1,
         {QStringLiteral("1989년 11월"), QStringLiteral("1989년 12월"), QStringLiteral("1990년 01월"),
          QStringLiteral("누 계(01월~01월)")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.headings, WorkPerformance::blockHeadings(c.year, c.month)) << c.year << "-" << c.month;
}

TEST_F(WorkPerformanceTest, RatioOfCostToRevenueInTenthsOfAPerCent)
{
    struct Case {
        qint64 revenue, cost;
        const char* text;
    };
    // The ratio is cost over revenue: 90 / 120 is 75% and 1 / 3 rounds to 33.3%. A whole result
    // has no decimal, zero revenue gives 0% without dividing, and a cost above the revenue may
    // pass 100%.
    const Case cases[] = {
        {120, 90, "75%"}, {3, 1, "33.3%"}, {3, 2, "66.7%"},      {400, 49, "12.3%"},  // 12.25 rounds away from zero
        {0, 45, "0%"},    {120, 0, "0%"},  {400, -49, "-12.3%"}, {100, 250, "250%"}, {3000000000LL, 1500000000LL, "50%"},
    };
    // Revenue is the first argument although it is the divisor; exchanging the two would turn 75%
    // into 133.3%.
    for (const Case& c : cases)
        EXPECT_EQ(QString::fromUtf8(c.text), WorkPerformance::ratioText(c.revenue, c.cost)) << c.revenue << " " << c.cost;
}

// Scripts a January report, whose first two blocks belong to the year before, and checks the
// calls, the cells, the ratios and the progress.
TEST_F(WorkPerformanceTest, ThreeRunsForTheTwoMonthsBeforeAndTheMonthWithItsYear)
{
    auto script = std::make_shared<FakePerformanceFigures::Script>();
    // The sums under 계 are scripted beside their parts, 30 + 20 + 10 = 60 and 20 + 15 + 10 = 45.
    auto& nov = script->values[{2023, 11}];
    nov[Key{QStringLiteral("사용료"), QStringLiteral("장비"), QStringLiteral("월")}] = 30;
    nov[Key{QStringLiteral("사용료"), QStringLiteral("자재"), QStringLiteral("월")}] = 20;
    nov[Key{QStringLiteral("사용료"), QStringLiteral("기타"), QStringLiteral("월")}] = 10;
    nov[Key{QStringLiteral("사용료"), QStringLiteral("계"), QStringLiteral("월")}] = 60;
    nov[Key{QStringLiteral("운영비용"), QStringLiteral("장비"), QStringLiteral("월")}] = 20;
    nov[Key{QStringLiteral("운영비용"), QStringLiteral("자재"), QStringLiteral("월")}] = 15;
    nov[Key{QStringLiteral("운영비용"), QStringLiteral("기타"), QStringLiteral("월")}] = 10;
    nov[Key{QStringLiteral("운영비용"), QStringLiteral("계"), QStringLiteral("월")}] = 45;
    // A single negative figure in the middle month shows that the sign is kept and the right block
    // is filled.
    script->values[{2023, 12}][Key{QStringLiteral("차액"), QStringLiteral("기타"), QStringLiteral("월")}] = -7;
    // January has a 계 without parts, so that figure can reach its cell only if it is taken from
    // the calculator, not added up.
    auto& jan = script->values[{2024, 1}];
    jan[Key{QStringLiteral("사용료"), QStringLiteral("계"), QStringLiteral("월")}] = 3000000000LL;
    jan[Key{QStringLiteral("운영비용"), QStringLiteral("계"), QStringLiteral("월")}] = 1000000000LL;
    jan[Key{QStringLiteral("사용료"), QStringLiteral("장비"), QStringLiteral("년")}] = 9;
    jan[Key{QStringLiteral("차액"), QStringLiteral("계"), QStringLiteral("년")}] = 4;

    CountingProgress progress;
    const auto result =
        WorkPerformance::run(2024, 1, FakePerformanceFigures::factory(script), progress, QStringLiteral("업무 실적 보고"));
    using Call = std::tuple<int, int, bool>;
    // The flag is set for the chosen month alone, the run that also supplies the 년 figures of the
    // last block.
    EXPECT_EQ((std::vector<Call>{{2023, 11, false}, {2023, 12, false}, {2024, 1, true}}), script->calls);
    // A row holds four blocks of 장비, 자재, 기타 and 계. Index 11 is block 2, place 3, January's 계;
    // index 12 opens the cumulative block with its 9. Figures not scripted count as 0.
    EXPECT_EQ((std::array<qint64, 16>{30, 20, 10, 60, 0, 0, 0, 0, 0, 0, 0, 3000000000LL, 9, 0, 0, 0}), result.cells[0]);
    // Row 2 is 차액. Index 6 is 4 + 2, December's 기타, and 15 is 12 + 3, the cumulative 계.
    EXPECT_EQ(-7, result.cells[2][6]);
    EXPECT_EQ(4, result.cells[2][15]);
    // One ratio per block from the 계 figures: 45 / 60, nothing for December, 1000000000 /
    // 3000000000, and nothing scripted for the year.
    EXPECT_EQ(
        (std::array<QString, 4>{QStringLiteral("75%"), QStringLiteral("0%"), QStringLiteral("33.3%"), QStringLiteral("0%")}),
        result.ratios);
    // The progress is announced with the steps it takes, so that it ends full.
    EXPECT_EQ(QStringLiteral("업무 실적 보고"), progress.title);
    EXPECT_EQ(progress.total, progress.steps);
    EXPECT_EQ(52, progress.steps);
}

TEST_F(WorkPerformanceTest, WindowByKeysAndAFailingCalculator)
{
    // No month is picked in this test, so the period comes from the clock: the blocks are January
    // to March 2024.
    Clock::setNow(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
    auto script = std::make_shared<FakePerformanceFigures::Script>();
    auto& mar = script->values[{2024, 3}];
    mar[Key{QStringLiteral("사용료"), QStringLiteral("계"), QStringLiteral("월")}] = 1234567;
    mar[Key{QStringLiteral("운영비용"), QStringLiteral("계"), QStringLiteral("월")}] = 617284;
    // The script goes in through the factory, so the failure set later reaches this same window.
    FrmReport_10& report = open(new FrmReport_10(FakePerformanceFigures::factory(script)));
    SpreadGrid& grid = report.spList();
    // Before the first query the headings are relative texts, and the grid has no figures.
    EXPECT_EQ(QStringLiteral("이달-2"), grid.sheet().text(1, Spread::kHeader));
    EXPECT_EQ(QString(), grid.sheet().text(12, 1));

    press(report, Qt::Key_F5);
    EXPECT_EQ(QStringLiteral("2024년 01월"), grid.sheet().text(1, Spread::kHeader));
    // Blocks are four columns wide, so the fourth starts at 1 + 3 * 4 = 13.
    EXPECT_EQ(QStringLiteral("누 계(01월~03월)"), grid.sheet().text(13, Spread::kHeader));
    EXPECT_EQ(QStringLiteral("계"), grid.sheet().text(12, Spread::kHeader + 1));
    // The model counts from 0: row 0, column 11 is sheet row 1, column 12, March's 계. It gives the
    // display text with separators.
    EXPECT_EQ(QStringLiteral("1,234,567"), grid.model()->index(0, 11).data().toString());
    EXPECT_EQ(QStringLiteral("0"), grid.model()->index(1, 0).data().toString());
    // Row 4 holds the ratio in the first column of its block, 9 for March. 617284 / 1234567 is a
    // little over 0.5 and rounds to 50%.
    EXPECT_EQ(QStringLiteral("50%"), grid.sheet().text(9, 4));
    EXPECT_EQ(QStringLiteral("0%"), grid.sheet().text(1, 4));
    // Row 3, column 8 in the view is that same cell, and it spans the four columns of its block.
    EXPECT_EQ(4, grid.columnSpan(3, 8));
    WindowLook::grab(report, QStringLiteral("FrmReport_10"));

    script->failure = AppError(3021, QStringLiteral("no such table: account"));
    // Earlier messages are dropped so that the count below belongs to this query alone.
    testMessages().clear();
    press(report, Qt::Key_F5);
    EXPECT_EQ(1, testMessages().boxTexts().size());
    EXPECT_EQ(0, grid.MaxRows());
    EXPECT_TRUE(report.lastRunFailed());

    // The scripted figures are still there, so the same window must show them again once the
    // failure is gone.
    script->failure.reset();
    press(report, Qt::Key_F5);
    EXPECT_EQ(4, grid.MaxRows());
    EXPECT_EQ(QStringLiteral("B / A (%)"), grid.sheet().text(0, 4));
    EXPECT_EQ(QStringLiteral("50%"), grid.sheet().text(9, 4));
}

// A figure too large to be a whole number of millions (a quantity or an amount no centre has, written by
// hand or by another tool) is refused: the report says so with its name and keeps no figure to print or
// export, where it gave -9223372036854775808 before; the next query of a sound ledger shows its figures.
TEST_F(WorkPerformanceTest, AFigureTooLargeForAWholeNumberIsRefusedWithTheReportsName)
{
    Clock::setNow(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
    // The class 중장비 is counted under 장비, the first column of each block.
    const qint64 excavator = ProductBuilder().name(QStringLiteral("굴삭기")).className(QStringLiteral("중장비")).insert();
    // A stock-in in February of `count` units at 1,000 a month each.
    const auto stockIn = [excavator](double count) {
        MovementBuilder(excavator)
            .to(10, 20)
            .counts(0, 0, count, 0)
            .dateIn(QStringLiteral("2024-02-01"))
            .fees(0, 1000, QStringLiteral("월당"))
            .insert();
    };
    // At 1,000 a unit, 1e30 units make 1e27 million, past 2^63, about 9.2e18. 1e20 units make 1e17
    // million, which would fit 64 bits but lies above 2^53, where a double no longer holds every
    // whole number. The rows are planted inside the loop, one case at a time.
    const struct {
        const char* name;
        std::function<void()> plant;
    } cases[] = {
        {"a fee past the 64-bit range in millions", [&] { stockIn(1e30); }},
        {"a fee between 2^53 and 2^63 in millions", [&] { stockIn(1e20); }},
        {"an operating cost past the range",
         [] { AccountBuilder(QStringLiteral("장비 관리비")).date(QStringLiteral("2024-03-05")).price(-1e30).insert(); }},
    };
    // Uses the real calculator, so the figures come from the ledger rows. One window serves all
    // cases and has to recover after each refusal.
    FrmReport_10& report = open(new FrmReport_10(&MakePerformanceFigures));
    SpreadGrid& grid = report.spList();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        testMessages().clear();
        press(report, Qt::Key_F5);
        EXPECT_EQ(QStringList{QStringLiteral(
                      "업무 실적 보고: 금액이 너무 커서 계산할 수 없습니다. 입력된 자료의 수량과 금액을 확인하세요.")},
                  testMessages().boxTexts());
        EXPECT_EQ(0, grid.MaxRows());
        EXPECT_TRUE(report.lastRunFailed());
        // Cleared so that the text about printing is compared without the refusal before it.
        testMessages().clear();
        press(report, Qt::Key_F7);
        EXPECT_EQ(QStringList{ReportWindow::failedRunPrintText()}, testMessages().boxTexts());
        EXPECT_TRUE(previewCalls().isEmpty());

        // Both tables are cleaned whichever case ran, so this step need not know what was planted.
        // The account row with code 1 is kept.
        exec(QStringLiteral("DELETE FROM product_move WHERE prod_code = ?"), {excavator});
        exec(QStringLiteral("DELETE FROM account WHERE account_code > 1"));
        // A sound ledger in the same window shows that the refusal leaves nothing behind.
        stockIn(3000);
        testMessages().clear();
        press(report, Qt::Key_F5);
        EXPECT_TRUE(testMessages().boxTexts().isEmpty());
        EXPECT_FALSE(report.lastRunFailed());
        // 3,000 units at 1,000 a month: 3 million in March, 6 million in the year to it.
        EXPECT_EQ(QStringLiteral("3"), grid.sheet().text(9, 1));
        EXPECT_EQ(QStringLiteral("6"), grid.sheet().text(13, 1));
        // Removes the sound row as well; left in place, it would add its own 3 million to the next
        // case's March figure.
        exec(QStringLiteral("DELETE FROM product_move WHERE prod_code = ?"), {excavator});
    }
}

}  // namespace
