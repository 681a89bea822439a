/*
 * Reads and formats grid cells through the SpreadCellAccess interface; formatting moves the grid's
 * current cell and leaves it on the last one visited.
 */
#include "ui/SpreadCellAccess.h"

QString SpreadGetText(const SpreadCellAccess* grid, qint32 col, qint32 row)
{
    if (!grid)
        return {};
    // Column and row are replaced independently: (-2, 0) reads the header of the active column.
    if (col == kSpreadActiveCell)
        col = grid->ActiveCol();
    if (row == kSpreadActiveCell)
        row = grid->ActiveRow();
    QString value;
    // On a failed read, whatever GetText left in value is discarded.
    return grid->GetText(col, row, value) ? value : QString();
}

void SpreadSetCellType(SpreadCellAccess* grid, qint32 cellType, qint32 firstRow, qint32 lastRow, qint32 firstCol, qint32 lastCol)
{
    if (!grid)
        return;
    // 64-bit counters, so that a range ending at the largest number still ends.
    for (qint64 row = firstRow; row <= lastRow; ++row) {
        for (qint64 col = firstCol; col <= lastCol; ++col) {
            // The setters below act on the current cell, so both coordinates must be set first.
            grid->SetCol(qint32(col));
            grid->SetRow(qint32(row));
            grid->SetCellType(cellType);
            if (cellType == kCellTypeEdit) {
                grid->SetTypeHAlign(kTypeAlignCenter);
                grid->SetTypeVAlign(kTypeAlignCenter);
            } else if (cellType == kCellTypeNumber) {
                grid->SetTypeVAlign(kTypeAlignCenter);
                grid->SetTypeNumberDecPlaces(0);
                grid->SetTypeNumberShowSep(true);
            }
        }
    }
}
