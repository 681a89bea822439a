#pragma once
#include <optional>

#include "db/TableDef.h"
#include "goods/rows/ProductInfoRow.h"

/// The second goods register `product_info` (cost records): its declaration and the statements on it.
/// Failures throw AppError and show nothing (the repository convention of db/modMDB_Func.h).
namespace ProductInfoRepo {

/// The table's declaration: every column (`pinfo_repay_check` added by schema version 2), the built-in
/// row 1, and indexes on the goods item and on the registration date.
const TableDef& table();

/// Every column of a record; nullopt when there is none.
std::optional<ProductInfoRow> byKey(qint64 pinfoCode);

/// Inserts a record with the audit stamps of the logged-in user; its key becomes the new one, which is
/// returned.
qint64 insert(ProductInfoRow& row);

/// Saves the record of row.pinfo_code: every column but the key, `office_code`, `client_code`,
/// `site_code`, `pinfo_empname` and the insert stamps. Returns the number of rows changed.
int update(ProductInfoRow& row);

}  // namespace ProductInfoRepo
