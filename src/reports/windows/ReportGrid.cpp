/*
 * Turns column descriptions and report tables into the state of a SpreadGrid. The columns are
 * designed first, then the optional header groups move their headers, and AppendReportRows() adds
 * data below whatever rows stand there. Columns and rows count from 1 in the grid but from 0 in
 * the vectors.
 */
#include "reports/windows/ReportGrid.h"

#include <limits>

#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"

void DesignReportSheet(SpreadGrid& grid, const std::vector<ReportColumn>& columns, const ReportSheetStyle& style)
{
    CommonSpreadDesign(grid, style.locked, style.clearRows, style.sortable, style.singleRowSelect, style.bandedRows);
    DesignReportColumns(grid, columns);
}

void DesignReportColumns(SpreadGrid& grid, const std::vector<ReportColumn>& columns)
{
    grid.setMaxCols(int(columns.size()));
    grid.setScrollBarMode(3);
    const double largest = std::numeric_limits<double>::max();
    for (int c = 1; c <= int(columns.size()); ++c) {
        const ReportColumn& column = columns[size_t(c - 1)];
        grid.SetText(c, 0, column.header);
        grid.setColWidth(c, column.width);
        if (column.kind == ReportCellKind::Number) {
            grid.setCol(c);
            // Row -1 addresses the whole column, so the cell settings below hold for rows added
            // later too.
            grid.setRow(-1);
            grid.setCellType(Spread::CellTypeNumber);
            grid.setTypeNumberDecPlaces(column.decimals);
            grid.setTypeNumberShowSep(true);
            // The lower bound is -max(), since min() of a double is the smallest positive value,
            // not the most negative.
            grid.setTypeNumberMin(-largest);
            grid.setTypeNumberMax(largest);
            grid.setTypeVAlign(Spread::AlignCenter);
            grid.setTypeNegRed(true);
        }
        if (column.hidden)
            SetColHidden(grid, c, true);
    }
}

// With a group at firstCol 3 and cols 2, the headers of columns 3 and 4 move down, the group's
// text spans both, and the columns outside a group get a cell two rows high. A second call on the
// same columns would move the group texts down instead of the headers.
void SetReportHeaderGroups(SpreadGrid& grid, const std::vector<ReportHeaderGroup>& groups)
{
    constexpr int kTop = Spread::kHeader;
    constexpr int kSecond = Spread::kHeader + 1;
    grid.setColHeaderRows(2);
    std::vector<bool> grouped(size_t(grid.MaxCols()) + 1, false);
    for (const ReportHeaderGroup& g : groups) {
        for (int c = g.firstCol; c < g.firstCol + g.cols && c <= grid.MaxCols(); ++c) {
            grouped[size_t(c)] = true;
            grid.SetText(c, kSecond, grid.sheet().text(c, kTop));
            grid.SetText(c, kTop, QString());
        }
        // Written after the loop, which has just blanked this cell.
        grid.SetText(g.firstCol, kTop, g.text);
        grid.AddCellSpan(g.firstCol, kTop, g.cols, 1);
    }
    for (int c = 1; c <= grid.MaxCols(); ++c) {
        if (!grouped[size_t(c)])
            grid.AddCellSpan(c, kTop, 1, 2);
    }
}

void JoinReportCells(SpreadGrid& grid, int row, int firstCol, int cols)
{
    grid.AddCellSpan(firstCol, row, cols, 1);
}

void AppendReportRows(SpreadGrid& grid, const ReportTable& table)
{
    if (table.empty())
        return;
    // Taken before the grid grows: with 5 rows and a table of 3, first is 6 and MaxRows becomes 8.
    const int first = grid.MaxRows() + 1;
    grid.setMaxRows(grid.MaxRows() + int(table.rows.size()));
    for (size_t i = 0; i < table.rows.size(); ++i) {
        const ReportRow& row = table.rows[i];
        const int r = first + int(i);
        for (int c = 0; c < row.cells.size() && c < grid.MaxCols(); ++c) {
            if (!row.cells.at(c).isEmpty())
                grid.SetText(c + 1, r, row.cells.at(c));
        }
        if (row.merged)
            grid.AddCellSpan(1, r, grid.MaxCols(), 1);
        if (row.hasBackColor) {
            grid.setCol(-1);
            grid.setRow(r);
            grid.setBackColor(row.backColor);
        }
    }
}
