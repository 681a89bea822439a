// The work performance report "업무 실적 보고": block headings across the year boundary, the ratio
// texts, the three calculator runs with their periods, large figures, the progress, the window driven
// by keys and a failing calculator.
#include "ReportsFixture.h"
#include "grid/SpreadGrid.h"
#include "reports/rules/ReportProgress.h"
#include "reports/rules/WorkPerformance.h"
#include "reports/windows/FrmReport_10.h"
#include "support/ScriptedMessageService.h"
#include "support/fakes/FakeCalculators.h"
#include "support/WindowLook.h"

namespace {

/// Progress that counts what it was told.
class CountingProgress final : public ReportProgress {
public:
    void start(const QString& title, qint64 total) override
    {
        this->title = title;
        this->total = total;
    }
    void step() override { ++steps; }
    void finish() override { ++finished; }
    QString title;
    qint64 total = 0;
    int steps = 0;
    int finished = 0;
};

using Key = std::tuple<QString, QString, QString>;

class WorkPerformanceTest : public ReportsFixture {};

TEST_F(WorkPerformanceTest, BlockHeadingsReachIntoTheYearBefore)
{
    struct Case {
        int year, month;
        QStringList headings;
    };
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
    const Case cases[] = {
        {120, 90, "75%"}, {3, 1, "33.3%"}, {3, 2, "66.7%"},      {400, 49, "12.3%"},  // 12.25 rounds away from zero
        {0, 45, "0%"},    {120, 0, "0%"},  {400, -49, "-12.3%"}, {100, 250, "250%"}, {3000000000LL, 1500000000LL, "50%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QString::fromUtf8(c.text), WorkPerformance::ratioText(c.revenue, c.cost)) << c.revenue << " " << c.cost;
}

TEST_F(WorkPerformanceTest, ThreeRunsForTheTwoMonthsBeforeAndTheMonthWithItsYear)
{
    auto script = std::make_shared<FakePerformanceFigures::Script>();
    auto& nov = script->values[{2023, 11}];
    nov[Key{QStringLiteral("사용료"), QStringLiteral("장비"), QStringLiteral("월")}] = 30;
    nov[Key{QStringLiteral("사용료"), QStringLiteral("자재"), QStringLiteral("월")}] = 20;
    nov[Key{QStringLiteral("사용료"), QStringLiteral("기타"), QStringLiteral("월")}] = 10;
    nov[Key{QStringLiteral("사용료"), QStringLiteral("계"), QStringLiteral("월")}] = 60;
    nov[Key{QStringLiteral("운영비용"), QStringLiteral("장비"), QStringLiteral("월")}] = 20;
    nov[Key{QStringLiteral("운영비용"), QStringLiteral("자재"), QStringLiteral("월")}] = 15;
    nov[Key{QStringLiteral("운영비용"), QStringLiteral("기타"), QStringLiteral("월")}] = 10;
    nov[Key{QStringLiteral("운영비용"), QStringLiteral("계"), QStringLiteral("월")}] = 45;
    script->values[{2023, 12}][Key{QStringLiteral("차액"), QStringLiteral("기타"), QStringLiteral("월")}] = -7;
    auto& jan = script->values[{2024, 1}];
    jan[Key{QStringLiteral("사용료"), QStringLiteral("계"), QStringLiteral("월")}] = 3000000000LL;
    jan[Key{QStringLiteral("운영비용"), QStringLiteral("계"), QStringLiteral("월")}] = 1000000000LL;
    jan[Key{QStringLiteral("사용료"), QStringLiteral("장비"), QStringLiteral("년")}] = 9;
    jan[Key{QStringLiteral("차액"), QStringLiteral("계"), QStringLiteral("년")}] = 4;

    CountingProgress progress;
    const auto result =
        WorkPerformance::run(2024, 1, FakePerformanceFigures::factory(script), progress, QStringLiteral("업무 실적 보고"));
    using Call = std::tuple<int, int, bool>;
    EXPECT_EQ((std::vector<Call>{{2023, 11, false}, {2023, 12, false}, {2024, 1, true}}), script->calls);
    EXPECT_EQ((std::array<qint64, 16>{30, 20, 10, 60, 0, 0, 0, 0, 0, 0, 0, 3000000000LL, 9, 0, 0, 0}), result.cells[0]);
    EXPECT_EQ(-7, result.cells[2][6]);
    EXPECT_EQ(4, result.cells[2][15]);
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
    Clock::setNow(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
    auto script = std::make_shared<FakePerformanceFigures::Script>();
    auto& mar = script->values[{2024, 3}];
    mar[Key{QStringLiteral("사용료"), QStringLiteral("계"), QStringLiteral("월")}] = 1234567;
    mar[Key{QStringLiteral("운영비용"), QStringLiteral("계"), QStringLiteral("월")}] = 617284;
    FrmReport_10& report = open(new FrmReport_10(FakePerformanceFigures::factory(script)));
    SpreadGrid& grid = report.spList();
    EXPECT_EQ(QStringLiteral("이달-2"), grid.sheet().text(1, Spread::kHeader));
    EXPECT_EQ(QString(), grid.sheet().text(12, 1));

    press(report, Qt::Key_F5);
    EXPECT_EQ(QStringLiteral("2024년 01월"), grid.sheet().text(1, Spread::kHeader));
    EXPECT_EQ(QStringLiteral("누 계(01월~03월)"), grid.sheet().text(13, Spread::kHeader));
    EXPECT_EQ(QStringLiteral("계"), grid.sheet().text(12, Spread::kHeader + 1));
    EXPECT_EQ(QStringLiteral("1,234,567"), grid.model()->index(0, 11).data().toString());
    EXPECT_EQ(QStringLiteral("0"), grid.model()->index(1, 0).data().toString());
    EXPECT_EQ(QStringLiteral("50%"), grid.sheet().text(9, 4));
    EXPECT_EQ(QStringLiteral("0%"), grid.sheet().text(1, 4));
    EXPECT_EQ(4, grid.columnSpan(3, 8));
    WindowLook::grab(report, QStringLiteral("FrmReport_10"));

    script->failure = AppError(3021, QStringLiteral("no such table: account"));
    testMessages().clear();
    press(report, Qt::Key_F5);
    EXPECT_EQ(1, testMessages().boxTexts().size());
    EXPECT_EQ(0, grid.MaxRows());
    EXPECT_TRUE(report.lastRunFailed());

    script->failure.reset();
    press(report, Qt::Key_F5);
    EXPECT_EQ(4, grid.MaxRows());
    EXPECT_EQ(QStringLiteral("B / A (%)"), grid.sheet().text(0, 4));
    EXPECT_EQ(QStringLiteral("50%"), grid.sheet().text(9, 4));
}

}  // namespace
