#pragma once
#include <QString>

#include "bills/rows/AccountRow.h"
#include "db/TableDef.h"

/// The cash book `account`: its declaration and the statements on it that other subsystems use.
/// Failures throw AppError and show nothing (the repository convention of db/modMDB_Func.h).
namespace AccountRepo {

/// The table's declaration: every column, the built-in row 1, an index on the item name.
const TableDef& table();

/// Inserts an entry with the audit stamps of the logged-in user; its key becomes the new one, which is
/// returned.
qint64 insert(AccountRow& row);

/// The number of entries above the built-in row whose item name equals the text as a whole (letter
/// case not significant, blanks significant). The cash book has no business place: every entry counts.
qint32 itemNameCount(const QString& itemName);

}  // namespace AccountRepo
