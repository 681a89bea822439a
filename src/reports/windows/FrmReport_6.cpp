/*
 * Lists a month's usage-fee lines per partner firm and site. The period lists and the calculator
 * factory go into CompanyFeeStatement::run, and its table is appended to a grid whose columns were
 * fixed at load. The cells are joined only after the rows are in, because the grand total is found
 * as the last row.
 */
#include "reports/windows/FrmReport_6.h"

#include "calc/rules/FrmCalculation_1.h"
#include "core/modMsgBox.h"
#include "grid/SpreadGrid.h"
#include "reports/repo/FeeStatementRepo.h"
#include "reports/rules/CompanyFeeStatement.h"
#include "reports/windows/ReportGrid.h"
#include "reports/windows/ReportPeriodFilter.h"
#include "ui/SSPanel.h"

FrmReport_6::FrmReport_6(UsageFeeStatementFactory makeCalculator, QWidget* parent)
    : ReportWindow(QStringLiteral("FrmReport_6"), QStringLiteral("업체별 사용료 징구내역서"), ButtonCaptions::Plain, parent),
      m_makeCalculator(makeCalculator ? std::move(makeCalculator) : UsageFeeStatementFactory(&MakeUsageFeeStatement))
{
}

const QString& FrmReport_6::noResultText()
{
    static const QString text = QStringLiteral("검색된 결과가 없습니다.");
    return text;
}

void FrmReport_6::InitReportSheet()
{
    DesignReportSheet(spList(), CompanyFeeStatement::columns());
    // The shared header starts at column 5 and covers six columns, so 5 to 10.
    SetReportHeaderGroups(spList(), {{5, 6, CompanyFeeStatement::kFiguresHeader}});
}

void FrmReport_6::InitFilter()
{
    if (!m_period)
        m_period = new ReportPeriodFilter(*pnlTop(0), 120, 1020, 1560, 780);
    m_period->fill();
}

void FrmReport_6::runReport()
{
    SpreadGrid& grid = spList();
    grid.setMaxRows(0);
    FeeStatementRepo source;
    const CompanyFeeStatement::Result result =
        CompanyFeeStatement::run(m_period->year(), m_period->month(), source, m_makeCalculator, progress(), objectName());
    // This leaves before the joining below, which needs a last row to work on.
    if (result.noLocation) {
        if (isVisible())
            ShowFloatMsg(noResultText());
        return;
    }
    AppendReportRows(grid, result.table);
    JoinReportCells(grid, grid.MaxRows(), 1, 4);
    // setColMerge takes no column number and works on the column chosen by setCol, so the two
    // calls belong together.
    for (int col : {2, 4}) {
        grid.setCol(col);
        grid.setColMerge(1);
    }
}
