#pragma once
#include <QString>

class SpreadGrid;

/// Reading one cell and typing a block of cells, as every list, search and report window does.

/// The cell's text ("" when the grid cannot give it); -2 for the active column or row. A number cell gives
/// its plain value ("1234.5").
QString SpreadGetText(const SpreadGrid& grid, int col, int row);
/// Sets the cell type of every cell from (firstCol, firstRow) to (lastCol, lastRow), rows outer and columns
/// inner; an empty range changes nothing. Text cells are centred vertically; number cells are centred
/// vertically with 0 decimals, thousands separators and no minimum beyond the grid's.
void SpreadSetCellType(SpreadGrid& grid, int type, int firstRow, int lastRow, int firstCol, int lastCol);
