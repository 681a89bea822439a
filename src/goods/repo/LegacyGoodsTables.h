#pragma once
#include <vector>

#include "db/TableDef.h"

/// Older tables that no window writes and the schema keeps: `product_log` (goods snapshots), `house`
/// (in/out records), `bill_detail` (voucher lines), whose audit columns the delete guards count, and
/// `product_real` (unit records, read by the repair windows).
const std::vector<TableDef>& LegacyGoodsTables();
