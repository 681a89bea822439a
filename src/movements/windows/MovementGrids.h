#pragma once
#include <functional>
#include <memory>

#include "movements/repo/MovementListRepo.h"
#include "shell/GridSource.h"

class SpreadGrid;

/// The grids of the movement lists over their reads (MovementListRepo): column 1 the movement's key
/// (hidden), then the kind, the four location parts as code (hidden) and name, the goods and the four
/// quantities. A query fills the grid in one step; SyncUpdate rewrites one row from the saved movement.
namespace MovementGrids {

/// The stock-in and stock-out list: 17 columns (the goods' standard and vehicle number after its
/// name); the query takes the window's filters at the moment it runs.
std::shared_ptr<const GridSource> StockMoves(std::function<MovementListRepo::StockMoveFilter()> filter);

/// The purchase and sale list: 15 columns; the query takes the window's kinds and goods name at the
/// moment it runs, and the names of the logged-in user's business place.
std::shared_ptr<const GridSource> PurchaseSales(std::function<QStringList()> kinds, std::function<QString()> goodsName);

/// Makes the quantity columns (the last four) number cells with two decimals in the range
/// ±999,999,999.99, and hides the code columns 3, 5, 7 and 9 besides the key.
void DesignQuantityColumns(SpreadGrid& grid, int firstQuantityColumn);

}  // namespace MovementGrids
