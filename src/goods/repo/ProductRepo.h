#pragma once
#include <optional>

#include "db/TableDef.h"
#include "db/modMDB_Func.h"
#include "goods/rows/ProductRow.h"

/// The goods register `product`: its declaration and the statements on it. Failures throw AppError
/// and show nothing (the repository convention of db/modMDB_Func.h).
namespace ProductRepo {

/// The table's declaration: every column, the built-in row 1 ("없음"), a unique index on the visible
/// goods code where it is not empty (held back by the upgrade of a file whose rows break it).
const TableDef& table();

/// Every column of a row; nullopt when there is none.
std::optional<ProductRow> byKey(qint64 prodCode);

/// Inserts a row with the audit stamps of the logged-in user; the row's key becomes the new one,
/// which is returned. `prod_check_print` is not written: a new row is not marked for printing.
qint64 insert(ProductRow& row);

/// Saves the row of row.prod_code: every column but the key, `office_code`, the insert stamps and
/// `prod_check_print`; the edit stamps become the logged-in user and the database's time. Returns the
/// number of rows changed (0 when the key is gone).
int update(ProductRow& row);

/// Sets the print mark `prod_check_print` ("표시" or "") of one row. Returns the number of rows changed.
int setPrintMark(qint64 prodCode, const QString& mark);

/// The number of rows whose visible goods code equals goodsCode (letter case not significant), the
/// row of leftOutKey left out when that key is greater than 1.
qint32 codeCount(const QString& goodsCode, qint64 leftOutKey);

/// The numbered series of visible goods codes of a length (10 for the goods dialog's automatic codes,
/// 20 for the product copy), for DBGetNewCode: codes of exactly that many digits take part.
NewCodeSeries codeSeries(qint16 length);

}  // namespace ProductRepo
