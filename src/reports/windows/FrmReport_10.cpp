/*
 * Shows the performance figures in a grid of fixed size, 4 rows by 16 columns under two header
 * rows. InitReportSheet sets up the frame once with neutral headings; runReport then puts in the
 * period's headings and zeros, has WorkPerformance compute, and writes the figures and ratios.
 * Grid rows and columns count from 1 with the headers at 0, while the result arrays count from 0,
 * hence the many + 1.
 */
#include "reports/windows/FrmReport_10.h"

#include "grid/SpreadGrid.h"
#include "grid/SpreadTypes.h"
#include "reports/rules/WorkPerformance.h"
#include "reports/windows/ReportGrid.h"
#include "reports/windows/ReportPeriodFilter.h"
#include "ui/SSPanel.h"

namespace {

constexpr int kRows = 4;
constexpr int kCols = 16;
// The ratios take the last grid row; the figures of the result fill the three above it.
constexpr int kRatioRow = 4;

/// The four rows and their headers (again after a failed query emptied the grid).
void layRows(SpreadGrid& grid)
{
    grid.setMaxRows(kRows);
    const QString rows[] = {QStringLiteral("사 용 료(A)"), QStringLiteral("운영비용(B)"), QStringLiteral("차    액(C)"),
                            QStringLiteral("B / A (%)")};
    for (int r = 0; r < kRows; ++r)
        grid.SetText(0, r + 1, rows[r]);
}

}  // namespace

FrmReport_10::FrmReport_10(PerformanceFiguresFactory make, QWidget* parent)
    : ReportWindow(QStringLiteral("FrmReport_10"), QStringLiteral("업무 실적 보고"), ButtonCaptions::Plain, parent),
      m_make(std::move(make))
{
}

void FrmReport_10::InitReportSheet()
{
    const QString names[] = {QStringLiteral("장비"), QStringLiteral("자재"), QStringLiteral("기타"), QStringLiteral("계")};
    std::vector<ReportColumn> columns;
    // The four names repeat across the blocks through c % 4, so grid column 6 (c = 5) is "자재" of
    // the second block.
    for (int c = 0; c < kCols; ++c)
        columns.push_back({names[c % 4], 10, ReportCellKind::Number, 0});
    DesignReportSheet(spList(), columns, {true, false, false, true, true});
    SpreadGrid& grid = spList();
    grid.setColHeaderRows(2);
    const QString blocks[] = {QStringLiteral("이달-2"), QStringLiteral("이달-1"), QStringLiteral("이달"), QStringLiteral("누계(올해)")};
    // Block b starts at column b * 4 + 1, so the blocks begin at 1, 5, 9 and 13, and each upper
    // heading spans its four columns.
    for (int b = 0; b < 4; ++b) {
        grid.SetText(b * 4 + 1, Spread::kHeader, blocks[b]);
        grid.AddCellSpan(b * 4 + 1, Spread::kHeader, 4, 1);
        for (int c = 0; c < 4; ++c)
            grid.SetText(b * 4 + 1 + c, Spread::kHeader + 1, names[c]);
    }
    grid.SetText(0, Spread::kHeader, QStringLiteral("구    분"));
    grid.setColWidth(0, 11);
    layRows(grid);
}

void FrmReport_10::InitFilter()
{
    if (!m_period)
        m_period = new ReportPeriodFilter(*pnlTop(0), 120, 1020, 1560, 780);
    m_period->fill();
}

void FrmReport_10::runReport()
{
    SpreadGrid& grid = spList();
    const int year = m_period->year();
    const int month = m_period->month();
    layRows(grid);
    // Zeros replace the earlier figures before the calculators run, so numbers of another period
    // do not stand under the new headings.
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c)
            grid.SetText(c, r, QStringLiteral("0"));
    grid.SetText(0, Spread::kHeader, QStringLiteral("구    분"));
    // The headings cross the year boundary: for January 2024 the first two are "2023년 11월" and
    // "2023년 12월".
    const QStringList headings = WorkPerformance::blockHeadings(year, month);
    for (int b = 0; b < 4; ++b)
        grid.SetText(b * 4 + 1, Spread::kHeader, headings.at(b));

    const WorkPerformance::Result result = WorkPerformance::run(year, month, m_make, progress(), windowTitle());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < kCols; ++c)
            grid.SetText(c + 1, r + 1, QString::number(result.cells[size_t(r)][size_t(c)]));

    // The columns were designed as number cells, so the whole ratio row is switched to centred
    // static text before a text such as "75%" goes in.
    grid.setCol(1);
    grid.setCol2(kCols);
    grid.setRow(kRatioRow);
    grid.setCellType(Spread::CellTypeStaticText);
    grid.setTypeHAlign(Spread::AlignCenter);
    for (int b = 0; b < 4; ++b) {
        // The three cells that the span covers still hold the "0" written above and are emptied;
        // only the first cell of the block carries the ratio.
        for (int c = 1; c < 4; ++c)
            grid.SetText(b * 4 + 1 + c, kRatioRow, QString());
        grid.SetText(b * 4 + 1, kRatioRow, result.ratios[size_t(b)]);
        grid.AddCellSpan(b * 4 + 1, kRatioRow, 4, 1);
    }
}
