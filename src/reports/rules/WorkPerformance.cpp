#include "reports/rules/WorkPerformance.h"

#include <QDate>
#include <cmath>

#include "core/AppState.h"
#include "db/DBReadRun.h"
#include "reports/rules/ReportProgress.h"

namespace WorkPerformance {

namespace {

const QString kRows[] = {QStringLiteral("사용료"), QStringLiteral("운영비용"), QStringLiteral("차액")};
const QString kCols[] = {QStringLiteral("장비"), QStringLiteral("자재"), QStringLiteral("기타"), QStringLiteral("계")};

QString twoDigits(int month)
{
    return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

/// The year and month `back` months before Y-M.
std::pair<int, int> monthsBefore(int year, int month, int back)
{
    const int index = year * 12 + (month - 1) - back;
    return {index / 12, index % 12 + 1};
}

struct SharedReads {
    std::shared_ptr<SharedFeeSpans> ledger;
    std::shared_ptr<SharedDepreciableItems> depreciation;
};

std::unique_ptr<IPerformanceFigures> setUp(int year, int month, bool withYear, const PerformanceFiguresFactory& make,
                                           const SharedReads& shared)
{
    std::unique_ptr<IPerformanceFigures> calc = make();
    calc->SetFormMode(year, month, withYear);
    calc->ShareLedgerRead(shared.ledger);
    calc->ShareDepreciationRead(shared.depreciation);
    return calc;
}

void fill(Result& result, std::unique_ptr<IPerformanceFigures> calc, bool withYear, int firstCol, ReportProgress& progress)
{
    if (!calc->Refresh_Sheet())
        throw *calc->failure();
    const auto write = [&](int block, const QString& check) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c) {
                result.cells[size_t(r)][size_t(block + c)] = calc->GetValue(kRows[r], kCols[c], check);
                progress.step();
            }
        }
    };
    write(firstCol, QStringLiteral("월"));
    if (withYear)
        write(12, QStringLiteral("년"));
}

}  // namespace

QString periodLabel(int year, int month)
{
    return QStringLiteral("%1년 %2월").arg(year, 4, 10, QLatin1Char('0')).arg(twoDigits(month));
}

QStringList blockHeadings(int year, int month)
{
    const auto [y2, m2] = monthsBefore(year, month, 2);
    const auto [y1, m1] = monthsBefore(year, month, 1);
    return {periodLabel(y2, m2), periodLabel(y1, m1), periodLabel(year, month),
            QStringLiteral("누 계(01월~") + twoDigits(month) + QStringLiteral("월)")};
}

QString ratioText(qint64 revenue, qint64 cost)
{
    if (revenue == 0 || cost == 0)
        return QStringLiteral("0%");
    // The tenths of a per cent, halves away from zero: a half here is exact in binary (cost × 2000 an odd
    // multiple of revenue), so the division does not move it off the half.
    const double tenths = std::round(double(cost) * 1000.0 / double(revenue));
    QString text = QString::number(tenths / 10.0, 'f', 1);
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text + QLatin1Char('%');
}

namespace {

Result readOnce(int year, int month, const PerformanceFiguresFactory& make, ReportProgress& progress,
                const QString& progressTitle)
{
    Result result;
    try {
        const auto [y2, m2] = monthsBefore(year, month, 2);
        const auto [y1, m1] = monthsBefore(year, month, 1);
        // The three runs are set before the first computes, so that they take their fees from one read
        // of the ledger, which shows its progress as it goes, and their depreciation from one read of
        // the depreciable items.
        const SharedReads shared{std::make_shared<SharedFeeSpans>(), std::make_shared<SharedDepreciableItems>(g_nOfficeCode)};
        std::unique_ptr<IPerformanceFigures> first = setUp(y2, m2, false, make, shared);
        std::unique_ptr<IPerformanceFigures> second = setUp(y1, m1, false, make, shared);
        std::unique_ptr<IPerformanceFigures> third = setUp(year, month, true, make, shared);
        // The ledger is read first, then everything else the runs take; what follows only works on what was
        // read (the fees handed on, the figures made).
        shared.ledger->setProgress(StepsOf(progress, progressTitle));
        shared.ledger->read();
        for (IPerformanceFigures* calc : {first.get(), second.get(), third.get()})
            calc->ReadAhead();
        DBReadRuns::readsDone();
        shared.ledger->run();
        progress.start(progressTitle, kProgressSteps);
        fill(result, std::move(first), false, 0, progress);
        fill(result, std::move(second), false, 4, progress);
        fill(result, std::move(third), true, 8, progress);
        for (int block = 0; block < 4; ++block) {
            qint64 revenue = 0, cost = 0;
            for (int c = 0; c < 4; ++c) {
                revenue += result.cells[0][size_t(block * 4 + c)];
                cost += result.cells[1][size_t(block * 4 + c)];
            }
            result.ratios[size_t(block)] = ratioText(revenue, cost);
            progress.step();
        }
    } catch (...) {
        progress.finish();
        throw;
    }
    progress.finish();
    return result;
}

}  // namespace

Result run(int year, int month, const PerformanceFiguresFactory& make, ReportProgress& progress, const QString& progressTitle)
{
    // Every figure of one committed state of the ledger, whatever other PCs save meanwhile.
    return DBReadOneStateOf([&] { return readOnce(year, month, make, progress, progressTitle); });
}

}  // namespace WorkPerformance
