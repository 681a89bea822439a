/*
 * Compares kept and counted stock one code range at a time and turns each difference into a line
 * of text. With rebuild set, a differing range is rebuilt and compared again before the next one
 * starts. A range that still differs, or an AppError, ends the walk; the differences gathered so
 * far stay in the result.
 */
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

StockBalanceCheckResult CheckStockBalance(bool rebuild, int goodsPerPart)
{
    StockBalanceCheckResult result;
    try {
        // Part by part, each one statement: each part is one committed state of the file, and between
        // the parts the file is free for other PCs' saves.
        bool rebuilt = false;
        for (const StockBalanceRepo::CodeRange& part : StockBalanceRepo::codeParts(goodsPerPart)) {
            const std::vector<StockBalanceRepo::Difference> found = StockBalanceRepo::differences(part);
            for (const StockBalanceRepo::Difference& d : found)
                result.differences.append(describe(d));
            if (found.empty() || !rebuild)
                continue;
            StockBalanceRepo::rebuild(part);
            const std::vector<StockBalanceRepo::Difference> left = StockBalanceRepo::differences(part);
            if (!left.empty()) {
                // Only the first remaining difference is quoted. Ranges rebuilt earlier are not
                // undone here, yet result.rebuilt stays false.
                result.failure = QStringLiteral("the rebuilt balance still differs: ") + describe(left.front());
                return result;
            }
            rebuilt = true;
        }
        // Copied only after the last range, so true means no range failed.
        result.rebuilt = rebuilt;
    } catch (const AppError& error) {
        result.failure = error.description();
    }
    return result;
}
