#pragma once
#include "db/TableDef.h"

/// The business place table `office`: one row per business place, row 1 made with every new database.
/// The same declaration as OfficeRepo::table().
const TableDef& OfficeTable();
