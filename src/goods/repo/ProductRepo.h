#pragma once
#include <optional>

#include "db/TableDef.h"
#include "goods/rows/ProductRow.h"

/// The goods register `product`: its declaration and the statements on it. Failures throw AppError
/// and show nothing (the repository convention of db/modMDB_Func.h).
namespace ProductRepo {

/// The table's declaration: every column, the built-in row 1 ("없음"), a unique index on the visible
/// goods code where it is not empty.
const TableDef& table();

/// Every column of a row; nullopt when there is none.
std::optional<ProductRow> byKey(qint64 prodCode);

/// Inserts a row with the audit stamps of the logged-in user; the row's key becomes the new one,
/// which is returned.
qint64 insert(ProductRow& row);

}  // namespace ProductRepo
