#pragma once
#include "bills/rows/AccountRow.h"

/// Saving a cash-book entry as the cash book stores a grid row: an entry without a key is new and is
/// inserted, an entry with a key is updated (never the other way round, wherever the row stands in the
/// grid). Each save is one transaction.
namespace AccountStore {

/// Inserts (row.account_code 0) or updates the entry. Returns the entry's key, 0 when nothing was
/// written (an update whose key is gone). Throws AppError on a database failure, nothing written.
qint64 Save(AccountRow& row);

}  // namespace AccountStore
