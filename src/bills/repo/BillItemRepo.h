#pragma once
#include <functional>
#include <optional>

#include "bills/rows/BillItemRow.h"

/// The items of a bill: the `product_move` rows of its key, with their goods. Failures throw AppError
/// and show nothing (the repository convention of db/modMDB_Func.h).
namespace BillItemRepo {

/// The items of a bill in key order, whatever their kind, only those whose goods row exists, handed one
/// at a time to each. Returns the number of items.
int items(qint64 billKey, const std::function<void(const BillItemRow&)>& each);

/// One item of the bill; nullopt when it is gone or its goods row is missing.
std::optional<BillItemRow> item(qint64 billKey, qint64 pmoveCode);

/// Deletes the voucher items ("전표" rows) of a bill, whatever their number; the built-in bill 1 has
/// none to delete. Their log rows stay. Returns the number of rows deleted.
int removeVoucherItems(qint64 billKey);

/// Deletes one item; its log rows stay. Returns the number of rows deleted.
int remove(qint64 pmoveCode);

}  // namespace BillItemRepo
