/*
 * Reads the text of one cell and gives a block of cells its type through the grid's current Col,
 * Row, Col2 and Row2.
 */
#include "grid/modSpreadCell.h"

#include "grid/SpreadGrid.h"

QString SpreadGetText(const SpreadGrid& grid, int col, int row)
{
    if (col == Spread::kActive)
        col = grid.ActiveCol();
    if (row == Spread::kActive)
        row = grid.ActiveRow();
    QString value;
    return grid.GetText(col, row, value) ? value : QString();
}

void SpreadSetCellType(SpreadGrid& grid, int type, int firstRow, int lastRow, int firstCol, int lastCol)
{
    // A reversed range, such as rows 1 to 0 for an empty list, returns before the grid's current
    // cell is touched.
    if (firstRow > lastRow || firstCol > lastCol)
        return;
    // One block write does what the cell-by-cell walk would: the cells end with the same settings.
    grid.setCol(firstCol);
    grid.setCol2(lastCol);
    grid.setRow(firstRow);
    grid.setRow2(lastRow);
    // The type is set before its alignment and number settings, which then apply to the whole
    // block.
    grid.setCellType(type);
    if (type == Spread::CellTypeEdit) {
        grid.setTypeVAlign(Spread::AlignCenter);
    } else if (type == Spread::CellTypeNumber) {
        grid.setTypeVAlign(Spread::AlignCenter);
        grid.setTypeNumberDecPlaces(0);
        grid.setTypeNumberShowSep(true);
    }
    grid.setCol(firstCol);
    grid.setRow(firstRow);
}
