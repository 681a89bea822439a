// The cost and sales report "원가내역 및 매출액": its periods and rise rates, the order and sums of its
// rows over a small cash book and cost register, the reports without costs, sales or either, names with
// quotes, and the window driven by keys (headers, merged rows, the print without row numbers, a failure).
#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "ReportsFixture.h"
#include "grid/SpreadGrid.h"
#include "reports/Register.h"
#include "reports/rules/CostSalesReport.h"
#include "reports/windows/FrmReport_7.h"
#include "shell/ChildWindowRegistry.h"
#include "shell/frmMain.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/CostRecordBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/WindowLook.h"
#include "support/builders/AccountBuilder.h"

namespace {

using CostSalesReport::Line;

// The category that marks an entry of the cash book as a sale; entries of other categories count
// as costs. The blanks belong to the name, which is also the heading of the sales block.
const QString kSales = QStringLiteral("매 출 액");

/// A line as "key|name|prevMonth|month|prevYear|ytd" with empty amounts empty.
QString show(const Line& line)
{
    // An empty amount and a 0 must stay apart in the text: a cost item shows nothing where it has
    // no entry, while totals and sales items show 0. The 'f' format keeps large sums in plain
    // digits, where the default would turn 8000000001 into an exponent.
    QStringList parts{line.key, line.name};
    for (const auto& a : line.amounts)
        parts << (a ? QString::number(*a, 'f', 0) : QString());
    return parts.join(QLatin1Char('|'));
}
QStringList show(const std::vector<Line>& lines)
{
    QStringList out;
    for (const Line& l : lines)
        out << show(l);
    return out;
}

// Tests fill the cash book through entry() and the cost register through costRecord(), then
// compare what CostSalesReport::build() returns as text. The last two drive windows instead.
class CostSalesReportTest : public ReportsFixture {
protected:
    void entry(const QString& category, const QString& name, double price, const QString& date)
    {
        AccountBuilder(name).category(category).price(price).date(date).insert();
    }
    void costRecord(const QString& kind, double price, const QString& date)
    {
        // The product is made at the first cost record and shared by the later ones of the same
        // test; 0 means none yet. Each test has a fixture object of its own, so no number carries
        // over.
        if (!m_prod)
            m_prod = ProductBuilder().name(QStringLiteral("굴삭기")).ordinary().insert();
        CostRecordBuilder(m_prod).kind(kind).date(date).price(price).insert();
    }

private:
    qint64 m_prod = 0;
};

TEST_F(CostSalesReportTest, PeriodsOfTheMonthTheMonthBeforeTheYearToDateAndTheYearBefore)
{
    struct Case {
        int period, year, month;
        const char* from;
        const char* to;
    };
    // Period 1 is the month, 2 the month before, 3 the year up to the month's end and 4 the whole
    // year before. The cases cross the turn of the year (January 2025 goes back to December 2024)
    // and take February with 29 and with 28 days.
    const Case cases[] = {
        {1, 2025, 1, "2025-01-01", "2025-01-31"},  {2, 2025, 1, "2024-12-01", "2024-12-31"},
        {3, 2025, 1, "2025-01-01", "2025-01-31"},  {4, 2025, 1, "2024-01-01", "2024-12-31"},
        {1, 2024, 2, "2024-02-01", "2024-02-29"},  {2, 2024, 3, "2024-02-01", "2024-02-29"},
        {3, 2024, 2, "2024-01-01", "2024-02-29"},  {1, 2023, 2, "2023-02-01", "2023-02-28"},
        {2, 2024, 12, "2024-11-01", "2024-11-30"}, {3, 2024, 12, "2024-01-01", "2024-12-31"},
    };
    for (const Case& c : cases) {
        const auto range = CostSalesReport::GetPeriodRange(c.period, c.year, c.month);
        ASSERT_TRUE(range.has_value()) << c.period << " " << c.year << "-" << c.month;
        EXPECT_EQ(QString::fromLatin1(c.from), range->from) << c.period << " " << c.year << "-" << c.month;
        EXPECT_EQ(QString::fromLatin1(c.to), range->to) << c.period << " " << c.year << "-" << c.month;
    }
    // Numbers just outside 1 to 4 give an empty optional instead of a range.
    EXPECT_FALSE(CostSalesReport::GetPeriodRange(0, 2024, 5));
    EXPECT_FALSE(CostSalesReport::GetPeriodRange(5, 2024, 5));
    EXPECT_EQ(QStringLiteral("2024년 05월"), CostSalesReport::monthHeader(QStringLiteral("2024"), QStringLiteral("05")));
    // The month goes in as given, with its leading zero, after a fixed 1.
    EXPECT_EQ(QStringLiteral("2024년 누계(1~05월)"),
              CostSalesReport::yearToDateHeader(QStringLiteral("2024"), QStringLiteral("05")));
}

TEST_F(CostSalesReportTest, RiseRateStandsOnTheCurrentAmount)
{
    struct Case {
        double earlier, current, rate;
    };
    // The rate is (current - earlier) / current × 100, so 100 to 200 is a rise of 50, not 100. A 0
    // on either side gives 0, which also avoids a division by 0. From -50 to 50 it is 100 / 50 ×
    // 100 = 200.
    const Case cases[] = {{100, 200, 50}, {200, 100, -100}, {0, 100, 0}, {100, 0, 0}, {0, 0, 0}, {-50, 50, 200}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.rate, CostSalesReport::riseRate(c.earlier, c.current)) << c.earlier << " -> " << c.current;
}

TEST_F(CostSalesReportTest, CostsBySortedCategoryAndItemWithCostRecordsSalesTotalsAndProfit)
{
    // May 2024: previous month April, previous year 2023.
    entry(QStringLiteral("경비"), QStringLiteral("전기료"), 100, QStringLiteral("2024-05-02"));
    // The last day of April belongs to the month before and also to the year to date, so 전기료 has
    // 200 + 100 = 300 there.
    entry(QStringLiteral("경비"), QStringLiteral("전기료"), 200, QStringLiteral("2024-04-30"));
    entry(QStringLiteral("경비"), QStringLiteral("전기료"), 1000, QStringLiteral("2023-06-01"));
    // The last day of May still counts as May.
    entry(QStringLiteral("경비"), QStringLiteral("수도료"), 50, QStringLiteral("2024-05-31"));
    // The first day of the year counts in the year to date only; with the 40 from the cost
    // register the item comes to 340.
    entry(QStringLiteral("인건비"), QStringLiteral("장비 수리비"), 300, QStringLiteral("2024-01-01"));
    entry(QStringLiteral("인건비"), QStringLiteral("장비 수리비"), 7, QStringLiteral("2024-06-01"));  // after May
    // Only in the year before: no row, in no total.
    entry(QStringLiteral("경비"), QStringLiteral("통신비"), 999, QStringLiteral("2023-03-01"));
    // The cost register adds to the item of the same name.
    costRecord(QStringLiteral("장비 수리비"), 40, QStringLiteral("2024-05-10"));
    // The last day of the year before still counts in that year's column.
    costRecord(QStringLiteral("장비 수리비"), 5, QStringLiteral("2023-12-31"));
    // No cash book entry has this name, so the record gets no row and the 12345 is in no total:
    // the month's costs stay 40 + 150 = 190.
    costRecord(QStringLiteral("없는 항목"), 12345, QStringLiteral("2024-05-10"));
    entry(kSales, QStringLiteral("임대 수입"), 2000, QStringLiteral("2024-05-15"));
    entry(kSales, QStringLiteral("고철 매각"), 500, QStringLiteral("2023-01-15"));  // no row: not in the year to date
    // Sales under this name and the next are left out of the rows and the sales total, which stays
    // at 2000. The amounts are large, so that one slipping in would be plain to see.
    entry(kSales, QStringLiteral("당사현장 장비 사용료"), 800000, QStringLiteral("2024-05-15"));
    entry(kSales, QStringLiteral("당사현장 자재 사용료"), 900000, QStringLiteral("2024-05-15"));

    const auto lines = CostSalesReport::build(2024, 5);
    // Categories run in descending order and the items within them ascending. Each category closes
    // with its subtotal, and the profit is sales less costs, column by column: 2000 - 190 = 1810
    // for the month and 2000 - 690 = 1310 for the year to date.
    EXPECT_EQ((QStringList{
                  QStringLiteral("인건비|||||"),
                  QStringLiteral("|장비 수리비||40|5|340"),
                  QStringLiteral("계|[  계  ]|0|40|5|340"),
                  QStringLiteral("경비|||||"),
                  QStringLiteral("|수도료||50||50"),
                  QStringLiteral("|전기료|200|100|1000|300"),
                  QStringLiteral("계|[  계  ]|200|150|1000|350"),
                  QStringLiteral("원가합계|[ 원가합계 ]|200|190|1005|690"),
                  QStringLiteral("매 출 액|||||"),
                  QStringLiteral("|임대 수입|0|2000|0|2000"),
                  QStringLiteral("매출계|[ 매 출 계 ]|0|2000|0|2000"),
                  QStringLiteral("손    익|||||"),
                  QStringLiteral("매출이익|[ 매출이익 ]|-200|1810|-1005|1310"),
              }),
              show(lines));
    // Rates: items, totals and the profit; none on the grey rows.
    EXPECT_DOUBLE_EQ(-100, lines[5].monthRate);  // 전기료: 200 -> 100
    // The year rate sets the year to date against the whole year before, here 300 against 1000,
    // and divides by the 300.
    EXPECT_DOUBLE_EQ((300.0 - 1000) / 300 * 100, lines[5].yearRate);
    EXPECT_DOUBLE_EQ(0, lines[4].monthRate);  // 수도료: nothing the month before
    // The earlier profit is -1005, so subtracting it adds 1005 to the numerator.
    EXPECT_DOUBLE_EQ((1310.0 + 1005) / 1310 * 100, lines.back().yearRate);
    // A heading row carries no amounts and so no rate, while a category's subtotal does.
    EXPECT_FALSE(lines[0].rated);
    EXPECT_TRUE(lines[2].rated);
}

// The rates go into their cells unrounded, as every other figure; the grid shows two decimals. A cell
// holds 33.333333333333336, not 33.333333, and the Excel export writes what the cells hold.
TEST_F(CostSalesReportTest, RatesStandInTheirCellsUnrounded)
{
    // April and May give a year to date of 300 against 200 the year before, a rate that has no
    // exact decimal form and so would show any rounding.
    entry(QStringLiteral("경비"), QStringLiteral("전기료"), 200, QStringLiteral("2024-04-30"));
    entry(QStringLiteral("경비"), QStringLiteral("전기료"), 100, QStringLiteral("2024-05-02"));
    entry(QStringLiteral("경비"), QStringLiteral("전기료"), 200, QStringLiteral("2023-05-02"));
    const auto lines = CostSalesReport::build(2024, 5);
    const ReportTable table = CostSalesReport::tableOf(lines);
    ASSERT_GT(table.rows.size(), 1u);
    // Row 0 is the category's heading, so the first item is row 1.
    const ReportRow& item = table.rows[1];
    ASSERT_EQ(QStringLiteral("전기료"), item.cells[1].trimmed());
    // Both rates are worked out in the same steps as the rule, because EXPECT_EQ on doubles allows
    // no difference in the last digit.
    const double monthRate = (100.0 - 200) / 100 * 100;  // -100
    const double yearRate = (300.0 - 200) / 300 * 100;   // 33.33..., the year to date against the year before
    // Cells count from 0: 4 is the month's rate and 7 the year's, each right after the two amounts
    // it compares.
    EXPECT_EQ(monthRate, item.cells[4].toDouble());
    EXPECT_EQ(yearRate, item.cells[7].toDouble());
}

TEST_F(CostSalesReportTest, ItemsDifferingOnlyInLetterCaseStandOnLinesOfTheirOwn)
{
    // The two entries for "oil" add up to 21 in the year to date, while "Oil" keeps its own 10. A
    // comparison that ignored case would merge all three into 31.
    entry(QStringLiteral("경비"), QStringLiteral("oil"), 20, QStringLiteral("2024-05-10"));
    entry(QStringLiteral("경비"), QStringLiteral("Oil"), 10, QStringLiteral("2024-05-11"));
    entry(QStringLiteral("경비"), QStringLiteral("oil"), 1, QStringLiteral("2024-02-01"));
    // The same holds for categories: "Tax" and "tax" each have a heading and a subtotal, though
    // their items share a name.
    entry(QStringLiteral("Tax"), QStringLiteral("vat"), 3, QStringLiteral("2024-05-12"));
    entry(QStringLiteral("tax"), QStringLiteral("vat"), 4, QStringLiteral("2024-04-12"));
    entry(kSales, QStringLiteral("rent"), 7, QStringLiteral("2024-05-10"));
    entry(kSales, QStringLiteral("Rent"), 5, QStringLiteral("2024-04-10"));

    // Upper case sorts before lower case, so "Oil" stands above "oil", but "tax" above "Tax",
    // since categories run in descending order.
    EXPECT_EQ((QStringList{
                  QStringLiteral("경비|||||"),
                  QStringLiteral("|Oil||10||10"),
                  QStringLiteral("|oil||20||21"),
                  QStringLiteral("계|[  계  ]|0|30|0|31"),
                  QStringLiteral("tax|||||"),
                  QStringLiteral("|vat|4|||4"),
                  QStringLiteral("계|[  계  ]|4|0|0|4"),
                  QStringLiteral("Tax|||||"),
                  QStringLiteral("|vat||3||3"),
                  QStringLiteral("계|[  계  ]|0|3|0|3"),
                  QStringLiteral("원가합계|[ 원가합계 ]|4|33|0|38"),
                  QStringLiteral("매 출 액|||||"),
                  QStringLiteral("|Rent|5|0|0|5"),
                  QStringLiteral("|rent|0|7|0|7"),
                  QStringLiteral("매출계|[ 매 출 계 ]|5|7|0|12"),
                  QStringLiteral("손    익|||||"),
                  QStringLiteral("매출이익|[ 매출이익 ]|1|-26|0|-26"),
              }),
              show(CostSalesReport::build(2024, 5)));
}

TEST_F(CostSalesReportTest, ReportsWithoutSalesWithoutCostsAndWithoutEither)
{
    struct Case {
        const char* name;
        bool costs, sales;
        QStringList rows;
    };
    // Without costs the whole cost block goes, its total included. Without sales the heading
    // stays, and the sales total appears only if there are costs. The profit is there in all three
    // cases, even when it is 0.
    const Case cases[] = {
        {"costs only",
         true,
         false,
         {QStringLiteral("경비|||||"), QStringLiteral("|전기료||100||100"), QStringLiteral("계|[  계  ]|0|100|0|100"),
          QStringLiteral("원가합계|[ 원가합계 ]|0|100|0|100"), QStringLiteral("매 출 액|||||"),
          QStringLiteral("매출계|[ 매 출 계 ]|0|0|0|0"), QStringLiteral("손    익|||||"),
          QStringLiteral("매출이익|[ 매출이익 ]|0|-100|0|-100")}},
        {"sales only",
         false,
         true,
         {QStringLiteral("매 출 액|||||"), QStringLiteral("|임대 수입|0|2000|0|2000"),
          QStringLiteral("매출계|[ 매 출 계 ]|0|2000|0|2000"), QStringLiteral("손    익|||||"),
          QStringLiteral("매출이익|[ 매출이익 ]|0|2000|0|2000")}},
        {"neither",
         false,
         false,
         {QStringLiteral("매 출 액|||||"), QStringLiteral("손    익|||||"), QStringLiteral("매출이익|[ 매출이익 ]|0|0|0|0")}},
    };
    for (const Case& c : cases) {
        // Clears the entries of the case before, so that each case sees only its own; rows with a
        // code up to 1 stay.
        exec(QStringLiteral("DELETE FROM account WHERE account_code > 1"));
        // The entries lie on the last and the first day of January. In January the month and the
        // year to date cover the same days, so both columns show the same amount.
        if (c.costs)
            entry(QStringLiteral("경비"), QStringLiteral("전기료"), 100, QStringLiteral("2024-01-31"));
        if (c.sales)
            entry(kSales, QStringLiteral("임대 수입"), 2000, QStringLiteral("2024-01-01"));
        EXPECT_EQ(c.rows, show(CostSalesReport::build(2024, 1))) << c.name;
    }
}

TEST_F(CostSalesReportTest, NamesWithQuotesAndWildcardsMatchAsWritten)
{
    // Taken as a LIKE pattern, this name would also match "O'Neil X비" below, as % and _ can stand
    // for other characters. The quote would end an SQL string if it were pasted in unescaped.
    entry(QStringLiteral("경'비"), QStringLiteral("O'Neil %_비"), 10, QStringLiteral("2024-03-01"));
    entry(QStringLiteral("경'비"), QStringLiteral("O'Neil X비"), 1, QStringLiteral("2024-03-01"));
    // The register's 5 must reach only the item written exactly so: 10 + 5 = 15, while the other
    // item keeps its 1.
    costRecord(QStringLiteral("O'Neil %_비"), 5, QStringLiteral("2024-03-02"));
    entry(kSales, QStringLiteral("판매 \"A\""), 70, QStringLiteral("2024-03-03"));
    EXPECT_EQ((QStringList{QStringLiteral("경'비|||||"), QStringLiteral("|O'Neil %_비||15||15"),
                           QStringLiteral("|O'Neil X비||1||1"), QStringLiteral("계|[  계  ]|0|16|0|16"),
                           QStringLiteral("원가합계|[ 원가합계 ]|0|16|0|16"), QStringLiteral("매 출 액|||||"),
                           QStringLiteral("|판매 \"A\"|0|70|0|70"), QStringLiteral("매출계|[ 매 출 계 ]|0|70|0|70"),
                           QStringLiteral("손    익|||||"), QStringLiteral("매출이익|[ 매출이익 ]|0|54|0|54")}),
              show(CostSalesReport::build(2024, 3)));
}

TEST_F(CostSalesReportTest, AmountsAbove32BitsStayWhole)
{
    // The sum, 8000000001, is beyond even an unsigned 32-bit integer, and its last digit would be
    // lost in single precision.
    entry(QStringLiteral("경비"), QStringLiteral("장비 구입"), 5000000000.0, QStringLiteral("2024-03-01"));
    entry(QStringLiteral("경비"), QStringLiteral("장비 구입"), 3000000001.0, QStringLiteral("2024-03-31"));
    const auto lines = CostSalesReport::build(2024, 3);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(QStringLiteral("|장비 구입||8000000001||8000000001"), show(lines[1]));
    const ReportTable table = CostSalesReport::tableOf(lines);
    // The table's cell must hold the full number in plain digits as well, not only the line it
    // comes from.
    EXPECT_EQ(QStringLiteral("8000000001"), table.rows[1].cells.at(3));
}

/// A preview that notes whether the grid showed its row numbers when it was asked to print.
class RowHeaderPreview : public RecordingPreview {
public:
    bool SpreadPreview(QWidget* obj, const QString& sRegKey, const QString& sTitle, const QString& sHeadLeft,
                       const QString& sHeadCenter, qint32 printOT, double fLeft, double fRight, double fTop, double fBottom,
                       bool bPrintFoot, qint16 iPrintScalingMethod, const QString& sPrintFootText, bool bSkipPreview,
                       qint16 sTitleFont) override
    {
        // The state is read before the call goes on, while the print is still under way. For a
        // widget that is not a SpreadGrid the cast gives null and nothing is noted.
        if (auto* grid = qobject_cast<SpreadGrid*>(obj))
            rowHeadersWhilePrinting << grid->rowHeadersVisible();
        // Passing everything on keeps the base class's own recording of the call.
        return RecordingPreview::SpreadPreview(obj, sRegKey, sTitle, sHeadLeft, sHeadCenter, printOT, fLeft, fRight, fTop,
                                               fBottom, bPrintFoot, iPrintScalingMethod, sPrintFootText, bSkipPreview,
                                               sTitleFont);
    }
    QList<bool> rowHeadersWhilePrinting;
};

TEST_F(CostSalesReportTest, WindowByKeysHeadersMergedRowsPrintWithoutRowNumbersAndAFailure)
{
    // The window takes its month from the clock, so the time is set before it opens.
    Clock::setNow(QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    auto* preview = new RowHeaderPreview;
    // The global pointer takes over ownership; the raw pointer is kept only to read the notes, and
    // must not be deleted here.
    g_objFpPreview.reset(preview);
    entry(QStringLiteral("경비"), QStringLiteral("전기료"), 1234567, QStringLiteral("2024-05-02"));
    entry(kSales, QStringLiteral("임대 수입"), 2000, QStringLiteral("2024-04-15"));
    FrmReport_7& report = open(new FrmReport_7);
    SpreadGrid& grid = report.spList();
    EXPECT_EQ(0, grid.MaxRows());
    // Before the first run the header has a general label, which F5 replaces with the month asked
    // for.
    EXPECT_EQ(QStringLiteral("이번달"), grid.sheet().text(4, 0));

    press(report, Qt::Key_F5);
    EXPECT_EQ(QStringLiteral("2024년 05월"), grid.sheet().text(4, 0));
    EXPECT_EQ(QStringLiteral("2024년 누계(1~05월)"), grid.sheet().text(7, 0));
    // Four rows for costs (heading, item, subtotal, cost total), three for sales and two for the
    // profit.
    ASSERT_EQ(9, grid.MaxRows());
    // The category row: one cell across the row from the hidden column 1, grey.
    EXPECT_TRUE(grid.isColumnHidden(0));
    EXPECT_EQ(QStringLiteral("경비"), grid.sheet().text(1, 1));
    // Spans and model indexes count from 0, the sheet from 1. The merged cell starts in the hidden
    // column, so its width is checked too: it must still be drawn across the visible ones.
    EXPECT_EQ(8, grid.columnSpan(0, 0));
    EXPECT_EQ(1, grid.columnSpan(1, 0));
    EXPECT_GT(grid.visualRect(grid.model()->index(0, 0)).width(), 100);
    // BackColor() answers for the cell chosen by setCol() and setRow(), so each call also moves
    // the grid's current cell. Both count from 1.
    const auto colourOf = [&grid](int col, int row) {
        grid.setCol(col);
        grid.setRow(row);
        return grid.BackColor();
    };
    EXPECT_EQ(CostSalesReport::kGrey, colourOf(2, 1));
    EXPECT_EQ(CostSalesReport::kLightGreen, colourOf(3, 3));
    // The model returns the text as displayed, with separators; index (1, 3) is row 2, column 4 of
    // the sheet.
    EXPECT_EQ(QStringLiteral("1,234,567"), grid.model()->index(1, 3).data().toString());

    WindowLook::grab(report, QStringLiteral("FrmReport_7"));

    press(report, Qt::Key_F7);
    // A list of exactly one false proves both that the preview was called once and that the row
    // numbers were hidden by then; they must be back afterwards.
    EXPECT_EQ(QList<bool>{false}, preview->rowHeadersWhilePrinting);
    EXPECT_TRUE(grid.rowHeadersVisible());

    // A failing read: the database's message once, nothing left to print.
    exec(QStringLiteral("ALTER TABLE account RENAME TO account_gone"));
    // Earlier messages are dropped so that the count below covers the failing run alone.
    testMessages().clear();
    press(report, Qt::Key_F5);
    EXPECT_EQ(1, testMessages().boxTexts().size());
    // The nine rows of the good run must go, or old figures could be printed after a failure.
    EXPECT_EQ(0, grid.MaxRows());
    EXPECT_TRUE(report.lastRunFailed());
    // The table gets its name back, so the test leaves the schema as it found it.
    exec(QStringLiteral("ALTER TABLE account_gone RENAME TO account"));
}

TEST_F(CostSalesReportTest, ReportMenuOpensTheCostAndProfitReportsOnceEach)
{
    // The registry outlives a single test, so it is emptied before the windows are registered and
    // again at the end.
    ChildWindowRegistry::clear();
    RegisterReportsWindows();
    auto* main = new frmMain;
    main->show();
    const std::pair<const char*, const char*> items[] = {{"mnuReport_7", "FrmReport_7"},
                                                         {"mnuReport_8", "FrmReport_8"},
                                                         {"mnuReport_9", "FrmReport_9"},
                                                         {"mnuReport_10", "FrmReport_10"}};
    for (const auto& [item, window] : items) {
        QAction* action = main->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(nullptr, action) << item;
        EXPECT_TRUE(action->isEnabled()) << item;
        action->trigger();
        // The second trigger must bring up the window already open, not a further one; the count
        // of 4 after the loop proves it for all the items.
        action->trigger();
        QMdiSubWindow* open = main->findChildWindow(QString::fromLatin1(window));
        ASSERT_NE(nullptr, open) << window;
        EXPECT_EQ(open, main->mdiArea()->activeSubWindow()) << window;
    }
    EXPECT_EQ(4, main->mdiArea()->subWindowList().size());
    // The window is deleted by hand on the next line, so deletion on close is switched off first
    // to keep it from being deleted twice.
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    delete main;
    ChildWindowRegistry::clear();
}

}  // namespace
