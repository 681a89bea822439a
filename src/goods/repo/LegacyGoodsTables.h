#pragma once
#include <vector>

#include "db/TableDef.h"

/// Tables that the goods list's delete check counts and that no goods window writes: `product_log`
/// (older dated snapshots of goods rows), `house` (older in/out records) and `product_real` (older unit
/// records, read by the repair windows). A missing one would make every deletion of goods fail, so the
/// schema keeps them all; the older voucher lines `bill_detail` and the repair records `repair` are
/// declared with the bills.
const std::vector<TableDef>& LegacyGoodsTables();
