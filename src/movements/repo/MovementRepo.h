#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "db/TableDef.h"
#include "movements/rows/MovementRow.h"
#include "movements/rows/StockLocation.h"

/// The movement ledger `product_move`: its declaration and the statements on it. Failures throw
/// AppError and show nothing (the repository convention of db/modMDB_Func.h).
namespace MovementRepo {

/// The table's declaration: every column, the built-in row 1, and the indexes that the stock rule
/// (a product at a destination or source location), the stock matrix, the period filters
/// (`pmove_date_in`), the movements of a product and the moves into or out of one location (the usage-fee
/// settlement) seek by. The two location indexes cover every
/// column the stock rule and the stock matrix read.
const TableDef& table();

/// Every column of a row; nullopt when there is none.
std::optional<MovementRow> byKey(qint64 pmoveCode);

/// Inserts a row with the audit stamps of the logged-in user; the row's key becomes the new one,
/// which is returned.
qint64 insert(MovementRow& row);

/// Saves the row of row.pmove_code: every column but the key and the insert stamps; the edit stamps
/// become the logged-in user and the database's time. Returns the number of rows changed (0 when the
/// key is gone).
int update(MovementRow& row);

/// Deletes the movement of a key; its log rows stay. Returns the number of rows deleted.
int remove(qint64 pmoveCode);

/// Stock on hand of a product at a location, from the whole ledger: the two sums of the stock rule,
/// usable count and grade count, each summed on its own.
struct StockQty {
    double count = 0;
    double grade = 0;
    /// Count plus grade: what the stock rule answers.
    double total() const { return count + grade; }
};

/// The stock rule over every row of the ledger, whatever its date, business place or voucher, row 1
/// included: arrivals of "입고" and "매입" at the location; arrivals of "전표" items at it (their
/// arriving quantities at the voucher depot (2, 7), their leaving quantities anywhere else); less the
/// leaving quantities of "출고", "매출" and "전표" from it. Not clamped: stock can be negative. Each
/// part is an index seek on the product and the location. Throws DBQueryError when the query fails.
StockQty stockAt(StockLocation at, qint64 prodCode);

/// The statement stockAt runs, with its values: one row of the two sums. For the benchmark and the
/// query-plan check, which run it beside the engine's bare interface.
BoundStatement stockAtStatement(StockLocation at, qint64 prodCode);

/// The number of stock-ins and purchases ("입고", "매입") of a product that come from no place (1, 1):
/// how often a unit of unique equipment has entered the ledger.
qint32 entriesFromNowhere(qint64 prodCode);

/// The product code of every movement whose goods are of one of the classes (`product.prod_classname`)
/// and whose kind is not keptKind (a movement without a kind is not of it), ordered by product code:
/// one entry per movement, so a product repeats once for each of its movements.
std::vector<qint64> movedProductsOfClasses(const QStringList& classNames, const QString& keptKind);

/// Deletes the movements of the products that are not of keptKind, in one transaction. The list is
/// the one movedProductsOfClasses gave: each product is deleted once, at its first entry, and
/// rowDone runs after each entry. Returns true when committed; false, with nothing deleted, when the
/// delete of a product removed no row (another PC deleted them meanwhile). Throws AppError, with
/// nothing deleted, when the transaction or a statement fails.
bool removeMovesOfProducts(const std::vector<qint64>& rowProducts, const QString& keptKind, const std::function<void()>& rowDone);

}  // namespace MovementRepo
