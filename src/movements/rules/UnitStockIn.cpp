#include "movements/rules/UnitStockIn.h"

#include "db/DBErrors.h"
#include "db/DBTransaction.h"
#include "movements/repo/MovementRepo.h"
#include "movements/rows/MovementKind.h"

namespace UnitStockIn {

MovementRow UnitRow(qint64 prodCode, StockLocation to)
{
    MovementRow row;
    row.pmove_check = MovementKind::kIn;
    row.billm_code = 1;
    row.setSource(StockLocation::none());
    row.setDestination(to);
    row.prod_code = prodCode;
    row.pmove_out_count = 1;
    row.pmove_out_quality = 0;
    row.pmove_in_count = 1;
    row.pmove_in_quality = 0;
    return row;
}

Outcome InsertUnits(const std::vector<qint64>& prodCodes, StockLocation to)
{
    Outcome outcome;
    if (prodCodes.empty())
        return outcome;
    try {
        DBTransaction transaction;
        for (const qint64 code : prodCodes) {
            MovementRow row = UnitRow(code, to);
            try {
                MovementRepo::insert(row);
                ++outcome.inserted;
            } catch (const AppError& error) {
                // A rule of the table refused this unit (its key, a trigger): the others go on. Any
                // other failure (an I/O error, a full disk, a lost lock) ends the batch, and the
                // transaction with it, so that nothing is written in part.
                if (error.number() != DBError::kIntegrity)
                    throw;
                outcome.failed.push_back({code, error});
            }
        }
        transaction.commit();
    } catch (const AppError& error) {
        outcome.inserted = 0;
        outcome.failed.clear();
        outcome.transactionError = error;
    }
    return outcome;
}

}  // namespace UnitStockIn
