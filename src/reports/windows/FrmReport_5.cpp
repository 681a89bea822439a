/*
 * Shows a month's usage fees in a grid whose class columns depend on the result. A query first
 * strips the grid to the columns it has without classes, runs UsageFeeCollection with the month,
 * the class choice and the calculator factory, then builds the columns for the classes found and
 * appends the rows. The columns must stand before the rows are written, and the joining of the
 * total rows comes last because it counts back from the final row.
 */
#include "reports/windows/FrmReport_5.h"

#include <QComboBox>
#include <QLabel>

#include "calc/rules/FrmCalculation_1.h"
#include "grid/SpreadGrid.h"
#include "reports/repo/FeeStatementRepo.h"
#include "reports/rules/UsageFeeCollection.h"
#include "reports/windows/ReportGrid.h"
#include "reports/windows/ReportPeriodFilter.h"
#include "shell/WindowParts.h"
#include "ui/SSPanel.h"

namespace {
constexpr int kFilterTop = 90;
constexpr int kFilterHeight = 300;
constexpr int kLocationColumns = 4;

/// The location columns and, per class and for "계", the pair of columns under one top header.
void designColumns(SpreadGrid& grid, const QStringList& classes)
{
    // Widths a user set stay with their column numbers across the rebuild.
    std::vector<double> widths;
    for (int c = 1; c <= grid.MaxCols(); ++c)
        widths.push_back(grid.ColWidth(c));
    // The widths have to be collected before this line, as dropping the columns loses them.
    grid.setMaxCols(0);
    DesignReportColumns(grid, UsageFeeCollection::columns(classes));
    // The smaller of the two column counts ends the loop, so a column beyond the previous layout
    // keeps its designed width.
    for (int c = 1; c <= grid.MaxCols() && c <= int(widths.size()); ++c)
        grid.setColWidth(c, widths[size_t(c - 1)]);
    std::vector<ReportHeaderGroup> groups;
    // Each class takes two columns after the four location columns: with two classes the pairs
    // start at columns 5 and 7, and the "계" pair at 4 + 1 + 2 * 2 = 9.
    for (qsizetype k = 0; k < classes.size(); ++k)
        groups.push_back({kLocationColumns + 1 + 2 * int(k), 2, classes.at(k)});
    if (!classes.isEmpty())
        groups.push_back({kLocationColumns + 1 + 2 * int(classes.size()), 2, QStringLiteral("계")});
    SetReportHeaderGroups(grid, groups);
}
}  // namespace

// An empty factory is replaced by MakeUsageFeeStatement, so runReport can pass m_makeCalculator on
// without testing it.
FrmReport_5::FrmReport_5(UsageFeeStatementFactory makeCalculator, QWidget* parent)
    : ReportWindow(QStringLiteral("FrmReport_5"), QStringLiteral("사용료 징구내역서"), ButtonCaptions::Plain, parent),
      m_makeCalculator(makeCalculator ? std::move(makeCalculator) : UsageFeeStatementFactory(&MakeUsageFeeStatement))
{
}

void FrmReport_5::InitReportSheet()
{
    DesignReportSheet(spList(), UsageFeeCollection::columns({}));
    designColumns(spList(), {});
    spList().setFrozenColCount(kLocationColumns);
}

void FrmReport_5::InitFilter()
{
    if (!m_period) {
        m_period = new ReportPeriodFilter(*pnlTop(0), 120, 1020, 1560, 780);
        auto* label = new QLabel(QStringLiteral("물품분류 :"), pnlTop(1));
        label->setObjectName(QStringLiteral("lblClass"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        WindowParts::Place(label, 60, kFilterTop, 900, kFilterHeight);
        m_cmbClass = new QComboBox(pnlTop(1));
        m_cmbClass->setObjectName(QStringLiteral("cmbSelect_2"));
        m_cmbClass->setEditable(false);
        WindowParts::Place(m_cmbClass, 1020, kFilterTop, 1605, kFilterHeight);
    }
    // The lists are refilled on each call, which also puts the class choice back to its first
    // entry.
    m_period->fill();
    m_cmbClass->clear();
    m_cmbClass->addItems(UsageFeeCollection::choices());
    m_cmbClass->setCurrentIndex(0);
}

void FrmReport_5::runReport()
{
    SpreadGrid& grid = spList();
    // Rows and class columns of the last query go before the read, so a run that throws leaves an
    // empty grid without outdated classes.
    grid.setMaxRows(0);
    designColumns(grid, {});
    FeeStatementRepo source;
    const UsageFeeCollection::Statement statement = UsageFeeCollection::run(
        {m_cmbClass->currentText(), m_period->year(), m_period->month()}, source, m_makeCalculator, progress(), objectName());
    designColumns(grid, statement.classes);
    AppendReportRows(grid, UsageFeeCollection::tableOf(statement));
    if (!statement.rows.empty()) {
        // The last three rows are the totals, whose four location cells become one: with 10 rows
        // these are rows 8, 9 and 10. A statement without rows skips this.
        for (int r = grid.MaxRows() - 2; r <= grid.MaxRows(); ++r)
            JoinReportCells(grid, r, 1, kLocationColumns);
    }
}
