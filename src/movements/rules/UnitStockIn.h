#pragma once
#include <optional>
#include <vector>

#include "core/AppError.h"
#include "movements/rows/MovementRow.h"
#include "movements/rows/StockLocation.h"

/// The stock-in of single units of unique equipment: one "입고" row per unit, from no place (1, 1) to a
/// location, one piece on both sides with grade 0, no voucher, no fee terms, no dates and no log row.
namespace UnitStockIn {

/// The movement that stocks one unit in at a location.
MovementRow UnitRow(qint64 prodCode, StockLocation to);

/// A unit whose row was not written, with the database's refusal.
struct Failure {
    qint64 prodCode = 0;
    AppError error;
};

struct Outcome {
    /// The rows written.
    int inserted = 0;
    /// The units refused one by one, in the order given; the others were written.
    std::vector<Failure> failed;
    /// The transaction could not start or commit: nothing was written.
    std::optional<AppError> transactionError;
};

/// Writes the rows of the units, in the order given, in one transaction: a unit the database refuses
/// is left out and the others are still written; when the transaction fails, none is. Shows nothing.
Outcome InsertUnits(const std::vector<qint64>& prodCodes, StockLocation to);

}  // namespace UnitStockIn
