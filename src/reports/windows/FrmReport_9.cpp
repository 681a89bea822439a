/*
 * Shows a ten by eight profit and loss matrix under fixed headings. The frame's load calls
 * InitReportSheet() and InitFilter() first; a query then calls runReport(), which reads the lists
 * of m_period and hands year, month and both calculator factories to ProfitLossAnalysis::run().
 * The result goes into the grid by position alone, so the headings must stand in the order of the
 * matrix.
 */
#include "reports/windows/FrmReport_9.h"

#include "grid/SpreadGrid.h"
#include "grid/SpreadTypes.h"
#include "reports/rows/ReportTable.h"
#include "reports/rules/ProfitLossAnalysis.h"
#include "reports/windows/ReportGrid.h"
#include "reports/windows/ReportPeriodFilter.h"
#include "ui/SSPanel.h"

namespace {

constexpr int kRows = 10;
constexpr int kCols = 8;

/// The ten rows and their three row-header columns (again after a failed query emptied the grid).
void layRows(SpreadGrid& grid)
{
    grid.setMaxRows(kRows);
    // This runs again before each query, so the spans of the last run go first and are not added
    // twice.
    grid.ClearRowHeaderSpans();
    const auto whole = [&grid](int row, const QString& text) {
        grid.SetRowHeaderText(0, row, text);
        grid.AddRowHeaderSpan(0, row, 3, 1);
    };
    // Header columns count from 0, rows from 1. Without a third text the cost's name is joined
    // over columns 1 and 2.
    const auto cost = [&grid](int row, const QString& middle, const QString& right = QString()) {
        grid.SetRowHeaderText(1, row, middle);
        if (right.isEmpty())
            grid.AddRowHeaderSpan(1, row, 2, 1);
        else
            grid.SetRowHeaderText(2, row, right);
    };
    whole(1, QStringLiteral("매출액(수입)"));
    for (int r = 2; r <= 9; ++r)
        grid.SetRowHeaderText(0, r, QStringLiteral("매출원가"));
    grid.AddRowHeaderSpan(0, 2, 1, 8);
    cost(2, QStringLiteral("감가상각비"));
    cost(3, QStringLiteral("인 건 비"), QStringLiteral("현    장"));
    cost(4, QStringLiteral("인 건 비"), QStringLiteral("사 무 실"));
    // Rows 3 and 4 share one cell in column 1 and differ only in column 2.
    grid.AddRowHeaderSpan(1, 3, 1, 2);
    cost(5, QStringLiteral("관 리 비"));
    cost(6, QStringLiteral("수 리 비"));
    cost(7, QStringLiteral("재 료 비"));
    cost(8, QStringLiteral("유 류 대"));
    cost(9, QStringLiteral("합    계"));
    whole(10, QStringLiteral("매출이익"));
}

}  // namespace

FrmReport_9::FrmReport_9(EquipmentFeesFactory makeFees, DepreciationFactory makeDepreciation, QWidget* parent)
    : ReportWindow(QStringLiteral("FrmReport_9"), QStringLiteral("손익 분석"), ButtonCaptions::Plain, parent),
      m_makeFees(std::move(makeFees)),
      m_makeDepreciation(std::move(makeDepreciation))
{
}

void FrmReport_9::InitReportSheet()
{
    const QString lower[] = {QStringLiteral("장비.차량"), QStringLiteral("자    재"), QStringLiteral("부동산.매각"),
                             QStringLiteral("합    계")};
    std::vector<ReportColumn> columns;
    // The four headings repeat for the year: c = 5 takes lower[1], so column 6 is 자    재 again.
    for (int c = 0; c < kCols; ++c)
        columns.push_back({lower[c % 4], 12, ReportCellKind::Number, 0});
    // Sorting is off because a row belongs to the fixed heading beside it.
    DesignReportSheet(spList(), columns, {true, false, false, true, true});
    SpreadGrid& grid = spList();
    grid.setColHeaderRows(2);
    grid.SetText(1, Spread::kHeader, QStringLiteral("현재달"));
    grid.SetText(5, Spread::kHeader, QStringLiteral("누계(올해)"));
    grid.AddCellSpan(1, Spread::kHeader, 4, 1);
    grid.AddCellSpan(5, Spread::kHeader, 4, 1);
    for (int c = 0; c < kCols; ++c)
        grid.SetText(c + 1, Spread::kHeader + 1, lower[c % 4]);
    grid.SetText(0, 0, QStringLiteral("구    분"));
    grid.setRowHeaderCols(3);
    grid.setRowHeaderColWidth(0, 7.75);
    grid.setRowHeaderColWidth(1, 8.08);
    grid.setRowHeaderColWidth(2, 8.25);
    layRows(grid);
}

void FrmReport_9::InitFilter()
{
    // The bar owns the filter as its QObject parent. A second call keeps the lists and only sets
    // them back to today.
    if (!m_period)
        m_period = new ReportPeriodFilter(*pnlTop(0), 120, 1020, 1560, 780);
    m_period->fill();
}

void FrmReport_9::runReport()
{
    SpreadGrid& grid = spList();
    layRows(grid);
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c)
            grid.SetText(c, r, QStringLiteral("0"));
    grid.SetText(1, Spread::kHeader, ProfitLossAnalysis::monthHeading(m_period->yearText(), m_period->monthText()));
    grid.SetText(5, Spread::kHeader, ProfitLossAnalysis::cumulativeHeading(m_period->yearText(), m_period->monthText()));
    const ProfitLossAnalysis::Matrix x =
        ProfitLossAnalysis::run(m_period->year(), m_period->month(), m_makeFees, m_makeDepreciation, progress(), windowTitle());
    // The matrix counts from 0 and the grid from 1: x[9][7] goes to column 8, row 10.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            grid.SetText(c + 1, r + 1, ReportNumberText(x[size_t(r)][size_t(c)]));
}
