#include "movements/rules/StockBalanceCheck.h"

#include "core/AppError.h"
#include "movements/repo/StockBalanceRepo.h"

namespace {

QString describe(const StockBalanceRepo::Difference& d)
{
    return QStringLiteral("prod %1 at %2/%3: kept %4 + %5, counted %6 + %7")
        .arg(d.prodCode)
        .arg(d.place.site())
        .arg(d.place.client())
        .arg(d.kept.count)
        .arg(d.kept.grade)
        .arg(d.counted.count)
        .arg(d.counted.grade);
}

}  // namespace

StockBalanceCheckResult CheckStockBalance(bool rebuild)
{
    StockBalanceCheckResult result;
    try {
        for (const StockBalanceRepo::Difference& d : StockBalanceRepo::differences())
            result.differences.append(describe(d));
        if (result.differences.isEmpty() || !rebuild)
            return result;
        StockBalanceRepo::rebuild();
        const std::vector<StockBalanceRepo::Difference> left = StockBalanceRepo::differences();
        result.rebuilt = left.empty();
        if (!left.empty())
            result.failure = QStringLiteral("the rebuilt balance still differs: ") + describe(left.front());
    } catch (const AppError& error) {
        result.failure = error.description();
    }
    return result;
}
