#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "db/TableDef.h"
#include "movements/rows/MovementRow.h"

/// The movement ledger `product_move`: its declaration and the statements on it. Failures throw
/// AppError and show nothing (the repository convention of db/modMDB_Func.h).
namespace MovementRepo {

/// The table's declaration: every column, the built-in row 1, and the indexes that the stock rule
/// (a product at a destination or source location), the period filters (`pmove_date_in`) and the
/// movements of a product seek by.
const TableDef& table();

/// Every column of a row; nullopt when there is none.
std::optional<MovementRow> byKey(qint64 pmoveCode);

/// Inserts a row with the audit stamps of the logged-in user; the row's key becomes the new one,
/// which is returned.
qint64 insert(MovementRow& row);

/// The product code of every movement whose goods are of one of the classes (`product.prod_classname`)
/// and whose kind is not keptKind (a movement without a kind is not of it), ordered by product code:
/// one entry per movement, so a product repeats once for each of its movements.
std::vector<qint64> movedProductsOfClasses(const QStringList& classNames, const QString& keptKind);

/// Deletes the movements of the products that are not of keptKind, in one transaction. The list is
/// the one movedProductsOfClasses gave: each product is deleted once, at its first entry, and
/// rowDone runs after each entry. Returns true when committed; false, with nothing deleted, when the
/// delete of a product removed no row (another PC deleted them meanwhile). Throws AppError, with
/// nothing deleted, when the transaction or a statement fails.
bool removeMovesOfProducts(const std::vector<qint64>& rowProducts, const QString& keptKind,
                           const std::function<void()>& rowDone);

}  // namespace MovementRepo
