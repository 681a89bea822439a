#pragma once
#include <vector>

#include "db/TableDef.h"

/// Tables that the goods list's delete check counts and that no goods window writes: `product_log`
/// (older dated snapshots of goods rows), `house` (older in/out records), `bill_detail` (older voucher
/// lines) and `product_real` (older unit records, read by no window). A missing one would make every
/// deletion of goods fail, so the schema keeps them all.
const std::vector<TableDef>& LegacyGoodsTables();
