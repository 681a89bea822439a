#pragma once

#include "movements/rows/StockLocation.h"

/// The stock on hand of a product at a location, derived from the whole ledger whenever a window needs
/// it (MovementRepo::stockAt states the rule): count plus grade count; the grade count is written to
/// gradeTotal, so the usable count is the result minus gradeTotal. Stock can be negative. When the
/// query fails, shows the database layer's query box, returns 0 and leaves gradeTotal as it was.
double GetStockQty(StockLocation at, qint64 prodCode, double& gradeTotal);
