#pragma once
#include <optional>

#include "db/TableDef.h"
#include "masters/rows/OfficeRow.h"

/// The business place table `office`: its declaration and the statements of the business place
/// dialog. The rows come with the database (row 1 with every new one); the program reads and updates
/// them and never inserts or deletes one. Failures throw AppError and show nothing (the repository
/// convention of db/modMDB_Func.h).
namespace OfficeRepo {

/// The table's declaration, with its built-in row 1.
const TableDef& table();

/// Every column of a business place; nullopt when there is none.
std::optional<OfficeRow> byKey(qint64 code);

/// Saves a business place by its key: every text field as given, with the edit stamps of the
/// logged-in user (g_nUserCode) and the database's time; the key and the insert stamps stay. Returns
/// the rows changed (0 when there is no such business place: nothing is created).
int update(OfficeRow& row);

}  // namespace OfficeRepo
