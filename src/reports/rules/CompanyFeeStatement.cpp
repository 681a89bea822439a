/*
 * Builds the usage-fee statement by partner firm for one month. For each location it runs a
 * calculator of its own, copies the lines with an amount above zero into the table, closes them
 * with a subtotal, and ends the table with a grand total. The calculators share one read of the
 * month's moves, and the whole run sits inside a single read state, so that the lines and totals
 * agree with each other.
 */
#include "reports/rules/CompanyFeeStatement.h"

#include "calc/rules/SharedSettlement.h"
#include "db/DBReadRun.h"
#include "reports/repo/FeeStatementRepo.h"
#include "reports/rules/ReportProgress.h"

namespace {

// Writes six decimals and trims them: 1200.5 goes from "1200.500000" to "1200.5", and 1200 from
// "1200.000000" to "1200". The point stops the trimming, so the zeros of the whole part stay. A
// tiny negative value such as -0.0000001 ends as "-0" and is given as "0".
QString plain(double value)
{
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

}  // namespace

namespace CompanyFeeStatement {

// The rows made in readOnce() list their cells in this order, so a column moved here must be moved
// there too. The two code columns are hidden but still take a cell.
const std::vector<ReportColumn>& columns()
{
    using K = ReportCellKind;
    static const std::vector<ReportColumn> cols{
        {QStringLiteral("업체code"), 7.75, K::Text, 0, true},
        {QStringLiteral("업 체 명"), 10},
        {QStringLiteral("현장code"), 7.75, K::Text, 0, true},
        {QStringLiteral("현 장 명"), 10},
        {QStringLiteral("품    명"), 13.33},
        {QStringLiteral("규    격"), 13.33},
        {QStringLiteral("차량번호"), 13.33},
        {QStringLiteral("수    량"), 13.33, K::Number, 2},
        {QStringLiteral("사용료(단가)"), 13.33, K::Number, 2},
        {QStringLiteral("금    액"), 13.33, K::Number, 2},
        {QStringLiteral("비    고"), 5.75},
    };
    return cols;
}

namespace {

Result readOnce(int year, int month, FeeStatementSource& source, const UsageFeeStatementFactory& makeCalculator,
                ReportProgress& progress, const QString& progressTitle)
{
    Result result;
    const std::vector<FeeLocation> locations = source.companyLocations();
    // Returns before the progress is started, with no rows and noLocation not cleared, which tells
    // this case from a month without charges.
    if (locations.empty())
        return result;
    result.noLocation = false;
    progress.start(progressTitle, qint64(locations.size()));
    // Ends the progress on every way out, also when a failing calculator throws below.
    struct Finish {
        ReportProgress& p;
        ~Finish() { p.finish(); }
    } finish{progress};
    double grandTotal = 0;
    // Every location's run takes its moves from one read of the month.
    const auto shared = std::make_shared<SharedSettlementMoves>(year, month, false);
    // Once the month is read the statements work on what was read: the file is free meanwhile.
    if (shared->readsAll())
        DBReadRuns::readsDone();
    for (const FeeLocation& l : locations) {
        std::unique_ptr<IUsageFeeStatement> calc = makeCalculator();
        calc->SetFormMode(nullptr, l.site_code, l.client_code, year, month, QStringLiteral("모두보기"), false);
        // Handed over before Refresh_Sheet(), which does the calculation.
        calc->ShareLedgerRead(shared);
        // One failing location ends the whole report with its error; no partial table is returned.
        if (!calc->Refresh_Sheet())
            throw *calc->failure();
        double subtotal = 0;
        bool anyLine = false;
        // The calculator's rows count from 1.
        for (int i = 1; i <= calc->rowCount(); ++i) {
            // Written as a negation so that a NaN is skipped along with zero and negative amounts
            // and cannot spoil the totals.
            const double amount = calc->GetTotal(i);
            if (!(amount > 0))
                continue;
            anyLine = true;
            subtotal += amount;
            result.table.rows.push_back(
                {{QString::number(l.client_code), l.client_name, QString::number(l.site_code), l.site_name, calc->GetName(i),
                  calc->GetStand(i), calc->GetCarNumber(i), plain(calc->GetCount(i)), plain(calc->GetMDPrice(i)), plain(amount),
                  calc->GetBigo(i)}});
        }
        // A location without a charged line leaves no subtotal row either. Lines of 300 and 200
        // give a subtotal of 500, which then goes into the grand total.
        if (anyLine) {
            result.table.rows.push_back({{kSubtotal, l.client_name, kSubtotal, kSubtotal, QString(), QString(), QString(),
                                          QString(), QString(), plain(subtotal)}});
        }
        grandTotal += subtotal;
        progress.step();
    }
    // Added even when no location had a charged line; the table then holds this one row with 0.
    result.table.rows.push_back({{kGrandTotal, QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                                  QString(), plain(grandTotal)}});
    return result;
}

}  // namespace

Result run(int year, int month, FeeStatementSource& source, const UsageFeeStatementFactory& makeCalculator,
           ReportProgress& progress, const QString& progressTitle)
{
    // Every figure of one committed state of the ledger, whatever other PCs save meanwhile.
    return DBReadOneStateOf([&] { return readOnce(year, month, source, makeCalculator, progress, progressTitle); });
}

}  // namespace CompanyFeeStatement
