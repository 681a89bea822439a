#include "reports/rules/FeeComparison.h"

#include <QHash>
#include <QMultiHash>

#include "calc/rules/CalcBasics.h"
#include "db/DBReadRun.h"
#include "movements/rules/Depreciation.h"
#include "reports/repo/FeeComparisonRepo.h"
#include "reports/rules/ReportProgress.h"

namespace FeeComparison {

double yearDepreciation(const QString& buyDate, double monthly, int year, int month)
{
    const QDate bought = Calc::DateOf(buyDate);
    if (!bought.isValid())
        return 0;
    const int firstMonth = bought.year() * 12 + bought.month() - 1;
    double sum = 0;
    for (int m = 1; m < month; ++m) {
        const int index = year * 12 + m - 1 - firstMonth;
        if (index >= 0 && index < kDepreciationMonths)
            sum += monthly;
    }
    return sum;
}

namespace {

Result readOnce(int year, int month, const QString& classFilter, const QString& nameText, const EquipmentFeesFactory& makeFees,
                ReportProgress& progress, const QString& progressTitle)
{
    const Calc::MonthWindow m = Calc::MonthWindow::of(year, month);
    const QString yearFrom = m.yearFirstDay();
    const QString yearTo = m.yearKey() + QStringLiteral("-12-31");
    Result result;
    FeeComparisonRepo::costKinds(classFilter, [&result](const QString& k) { result.kinds << k; });
    const size_t k = size_t(result.kinds.size());

    FeeComparisonRepo::goods(classFilter, nameText, [&](const FeeComparisonRepo::Goods& g) {
        Line line;
        line.code = g.code;
        line.name = g.name;
        line.stand = g.stand;
        line.buyDate = g.buyDate;
        line.carNumber = g.carNumber;
        line.price = g.price;
        QString base = m.firstDay;
        line.bookValue = GetDepreciatedValue(g.buyDate, g.price, g.balance, base);
        line.monthly = GetMonthlyDepreciation(g.price, g.balance);
        line.balance = g.balance;
        line.depreciation = line.monthly;
        line.costs.assign(k, std::nullopt);
        result.lines.push_back(line);
        line.yearRow = true;
        line.depreciation = yearDepreciation(g.buyDate, line.monthly, m.year, m.month);
        result.lines.push_back(line);
    });
    result.noGoods = result.lines.empty();

    // Fees: the year run for the year rows, then the month run for the month rows. Both runs are set
    // before the first computes, so that they take their fees from one read of the ledger, which shows
    // its progress as it goes; read first, handed on once the costs are read too.
    const auto shared =
        std::make_shared<SharedFeeSpans>(classFilter == Calc::kAllClasses ? QStringList() : QStringList{classFilter});
    std::unique_ptr<IEquipmentFees> yearRun = makeFees();
    yearRun->SetFormMode(classFilter, yearFrom, yearTo);
    yearRun->ShareLedgerRead(shared);
    std::unique_ptr<IEquipmentFees> monthRun = makeFees();
    monthRun->SetFormMode(classFilter, m.firstDay, m.lastDay);
    monthRun->ShareLedgerRead(shared);
    shared->setProgress(StepsOf(progress, progressTitle));
    shared->read();

    // Costs per goods and kind.
    if (k > 0) {
        QHash<QString, size_t> column;
        for (size_t i = 0; i < k; ++i)
            column.insert(result.kinds.at(qsizetype(i)), i);
        // The lines of each goods code (one name may stand on several goods, one code on one pair).
        QMultiHash<qint64, size_t> linesOf;
        for (size_t i = 0; i < result.lines.size(); ++i)
            linesOf.insert(result.lines[i].code, i);
        const auto costs = [&](const QString& from, const QString& to, bool yearRows) {
            FeeComparisonRepo::costSums(from, to, [&](qint64 code, const QString& kind, double sum) {
                const auto c = column.constFind(kind);
                if (c == column.constEnd())
                    return;
                for (auto i = linesOf.constFind(code); i != linesOf.constEnd() && i.key() == code; ++i) {
                    Line& line = result.lines[*i];
                    if (line.yearRow == yearRows)
                        line.costs[*c] = sum;
                }
            });
        };
        costs(yearFrom, yearTo, true);
        costs(m.firstDay, m.lastDay, false);
    }

    // Nothing more is read: the fees are handed on and added up, the totals made.
    DBReadRuns::readsDone();
    shared->run();
    progress.start(progressTitle, qint64(result.lines.size()));
    const auto fees = [&](IEquipmentFees& calc, bool yearRows) {
        if (!calc.Refresh_Sheet())
            throw *calc.failure();
        for (Line& line : result.lines) {
            if (line.yearRow == yearRows) {
                line.fee = calc.GetTotal(line.code);
                progress.step();
            }
        }
    };
    fees(*yearRun, true);
    fees(*monthRun, false);
    progress.finish();

    // The totals pair: fees, depreciation and costs over the month rows, then over the year rows.
    for (bool yearRows : {false, true}) {
        Line total;
        total.name = yearRows ? QStringLiteral("[합  계]") : QStringLiteral("소  계");
        total.yearRow = yearRows;
        total.costs.assign(k, 0.0);
        for (const Line& line : result.lines) {
            if (line.yearRow != yearRows || line.code == 0)
                continue;
            total.fee += line.fee;
            total.depreciation += line.depreciation;
            for (size_t i = 0; i < k; ++i)
                *total.costs[i] += line.costs[i].value_or(0);
        }
        result.lines.push_back(total);
    }
    return result;
}

}  // namespace

Result run(int year, int month, const QString& classFilter, const QString& nameText, const EquipmentFeesFactory& makeFees,
           ReportProgress& progress, const QString& progressTitle)
{
    // Every figure of one committed state of the ledger, whatever other PCs save meanwhile.
    return DBReadOneStateOf([&] { return readOnce(year, month, classFilter, nameText, makeFees, progress, progressTitle); });
}

}  // namespace FeeComparison
