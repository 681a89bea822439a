/*
 * Reads a product's stock at one location through the repository, returning the total and passing
 * the grade count back through the reference.
 */
#include "movements/rules/StockRule.h"

#include "core/AppError.h"
#include "db/modMDB_Func.h"
#include "movements/repo/MovementRepo.h"

double GetStockQty(StockLocation at, qint64 prodCode, double& gradeTotal)
{
    try {
        const MovementRepo::StockQty stock = MovementRepo::stockAt(at, prodCode);
        gradeTotal = stock.grade;
        return stock.total();
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
        return 0;
    }
}
