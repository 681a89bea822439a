#pragma once
#include <QString>
#include <optional>
#include <vector>

#include "movements/rows/GoodsGroup.h"
#include "movements/rows/StockLocation.h"

class SpreadGrid;
class StockMatrix;

/// The stock matrix (movements/rules/StockMatrix.h) in a grid, as the quick stock-in window, the stock
/// report and the batch change of fee terms show it:
///
///   column 1  site code (hidden)      column 2  site name
///   column 3  client code (hidden)    column 4  client name; the label of a total row
///   column 5 and on: one goods group each; header row 1 its name (equal neighbouring names merged into
///   one cell), header row 2 its standard (" " for none), ColTag its key "name/././standard"
///
/// Rows 1 to n are the locations, rows n + 1 to n + 3 the totals "현 장 계", "중기사업소", "합    계" in the
/// back colour 12640511, their goods cells written "#,###". Goods cells are number cells: no decimals,
/// thousands separators, negative values in red; a cell no movement reaches stays empty.
namespace StockMatrixSheet {

/// The first goods column.
inline constexpr int kFirstGoodsCol = 5;
/// The back colour of the total rows (RGB(255, 224, 192)).
inline constexpr quint32 kTotalRowColor = 12640511;

/// Sets a grid up for a matrix (the windows' DesignSheet): the house style with all its options but the
/// sort on a header click (sorting would mix the totals into the locations), both scroll bars, two
/// header rows, the four location columns frozen with columns 1 and 3 hidden, no rows.
void DesignSheet(SpreadGrid& grid);

/// Empties the grid before a query: no rows, the four location columns only.
void ClearSheet(SpreadGrid& grid);

/// Writes a matrix into a grid set up by DesignSheet, replacing whatever it held: goods columns with
/// their headers, keys and merged names; location rows; cells; the three total rows. When the matrix
/// has a hidden row, that row is hidden and the visible rows, totals included, are numbered 1, 2, ...
/// in the row headers. The grid's notifications are off while it writes and as the caller had them after.
void ShowMatrix(SpreadGrid& grid, const StockMatrix& matrix);
/// Writes a matrix as ShowMatrix does and hands each goods column's cells back as soon as the grid holds
/// them (StockMatrix::releaseCells): the matrix keeps its columns, rows, totals and hidden row, no cell.
/// A window that shows the matrix it made holds its cells once, not in the matrix and the grid at once.
void ShowMatrix(SpreadGrid& grid, StockMatrix&& matrix);

/// Writes the three total rows of one goods column again from its location cells as they stand, after
/// a cell was rewritten: the rows of the depotGroup's locations make "중기사업소", the others "현 장 계",
/// all of them "합    계". locationRows is the number of location rows above the totals.
void RewriteTotals(SpreadGrid& grid, int col, int locationRows, const std::vector<StockLocation>& depotGroup);

/// The location of a grid row (columns 1 and 3); nothing for a row without one (a total row, a header).
std::optional<StockLocation> LocationOfRow(const SpreadGrid& grid, int row);

/// The goods group of a grid column, from its key; nothing for a column before the goods columns or
/// without a key.
std::optional<GoodsGroup> GroupOfColumn(const SpreadGrid& grid, int col);

}  // namespace StockMatrixSheet
