/*
 * Holds the grid work that needs the full SpreadGrid type, for windows that know their columns
 * only through a GridSource. DesignSheet sets up the columns, GetSelCode reads a record's key back
 * from hidden column 1, and SyncGridRow brings one row up to date after an edit.
 */
#include "shell/GridSource.h"

#include "core/AppError.h"
#include "core/UpdateMode.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"
#include "ui/PopupMenuItems.h"
#include "ui/SpreadCellAccess.h"

void FillGridRows(SpreadGrid& grid, const QStringList& headers, const std::function<void(SpreadRowWriter&)>& write)
{
    grid.fillRows(headers, write);
}

void WriteGridCell(SpreadGrid& grid, int col, int row, const QString& text)
{
    grid.SetText(col, row, text);
}

void WriteGridNumber(SpreadGrid& grid, int col, int row, double value)
{
    grid.sheet().setValue(col, row, value);
}

void DesignSheet(SpreadGrid& grid, const GridSource& source)
{
    grid.setMaxCols(source.columnCount());
    for (int c = 1; c <= source.columnCount(); ++c) {
        // Row 0 is the header row; records start at row 1.
        grid.SetText(c, 0, source.header(c));
        grid.setColWidth(c, source.width(c));
    }
    CommonSpreadDesign(grid, true, true, true, true, true);
    SetColHidden(grid, 1, true);
}

qint64 GetSelCode(const SpreadGrid& grid, int row)
{
    if (grid.MaxRows() <= 0)
        return 0;
    return LeadingNumber(SpreadGetText(&grid, 1, row));
}

void SyncGridRow(SpreadGrid& grid, const GridSource& source, qint32 eUpdateMode, qint64 nCode)
{
    int row = 0;
    if (eUpdateMode == UpdateModeNew) {
        grid.setMaxRows(grid.MaxRows() + 1);
        // With five rows, a new record goes into row 6.
        row = grid.MaxRows();
    } else {
        row = grid.ActiveRow();
    }
    if (row < 1)
        return;
    try {
        // Column 0 is no data column, so the active column is raised to at least 1.
        if (source.fillRow(grid, row, nCode))
            grid.SetActiveCell(qMax(1, grid.ActiveCol()), row);
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
    }
}
