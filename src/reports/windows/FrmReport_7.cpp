/*
 * Compares costs and sales for the chosen month. A query empties the grid, heads two columns with
 * the period, and appends the lines that CostSalesReport builds for it.
 */
#include "reports/windows/FrmReport_7.h"

#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"
#include "reports/rules/CostSalesReport.h"
#include "reports/windows/ReportGrid.h"
#include "reports/windows/ReportPeriodFilter.h"
#include "ui/SSPanel.h"

FrmReport_7::FrmReport_7(QWidget* parent)
    : ReportWindow(QStringLiteral("FrmReport_7"), QStringLiteral("원가내역 및 매출액"), ButtonCaptions::Plain, parent)
{
}

void FrmReport_7::InitReportSheet()
{
    DesignReportSheet(spList(), CostSalesReport::columns());
}

void FrmReport_7::InitFilter()
{
    if (!m_period)
        m_period = new ReportPeriodFilter(*pnlTop(0), 120, 1020, 1560, 780);
    m_period->fill();
}

void FrmReport_7::runReport()
{
    spList().setMaxRows(0);
    // The headers name the chosen period, so they are written again at each query, before the
    // lines are built.
    spList().SetText(4, 0, CostSalesReport::monthHeader(m_period->yearText(), m_period->monthText()));
    spList().SetText(7, 0, CostSalesReport::yearToDateHeader(m_period->yearText(), m_period->monthText()));
    const auto lines = CostSalesReport::build(m_period->year(), m_period->month(), &progress(), windowTitle());
    AppendReportRows(spList(), CostSalesReport::tableOf(lines));
}

void FrmReport_7::PrintReport()
{
    // Column 0 holds the row numbers. It is hidden only around the frame's own print and shown
    // again once that returns.
    SetColHidden(spList(), 0, true);
    ReportWindow::PrintReport();
    SetColHidden(spList(), 0, false);
}
