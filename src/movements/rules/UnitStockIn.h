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
    /// The batch failed as a whole: the transaction could not start or commit, or a write failed for
    /// another reason than the unit (an I/O error, a full disk). Nothing was written, inserted is 0
    /// and failed is empty.
    std::optional<AppError> transactionError;
};

/// Writes the rows of the units, in the order given, in one transaction: a unit a rule of the table
/// refuses (DBError::kIntegrity) is left out and the others are still written; on any other failure the
/// batch stops and none is. Shows nothing.
Outcome InsertUnits(const std::vector<qint64>& prodCodes, StockLocation to);

}  // namespace UnitStockIn
