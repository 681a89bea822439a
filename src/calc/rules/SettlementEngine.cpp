/*
 * Turns a location's delivery and departure records into batches with days of use and a fee.
 * Deliveries are merged into rows, departures then close or split those rows, and the fee step
 * reads the return dates and quantities that result, so it has to come last. The allocation finds
 * a goods by binary search and relies on the rows' ascending goods order. Dates are compared as
 * texts, which follows the calendar for year-first texts of fixed width.
 */
#include "calc/rules/SettlementEngine.h"

#include <algorithm>

#include "movements/rows/MovementKind.h"

namespace {

const QString kMonthly = QStringLiteral("월당");
const QString kDaily = QStringLiteral("일당");
const QString kNotCharged = QStringLiteral("미적용");

/// Days of use below which a monthly price is not charged.
constexpr int kMonthlyFromDays = 5;
/// The days a whole month counts, and the most any span of a month counts.
constexpr int kMonthDays = 30;

// Both end days count as inside. An empty date sorts before the first day and so counts as
// outside, which is why dropped() checks the start for emptiness itself.
bool outsideMonth(const QString& date, const Calc::MonthWindow& month)
{
    return date < month.firstDay || date > month.lastDay;
}

bool dropped(const SettlementRow& row, const SettlementParams& params)
{
    if (row.isOpen() || !outsideMonth(row.return_date, params.month))
        return false;
    if (params.dropTest == SettlementParams::DropTest::ReturnOutside)
        return true;
    return !row.pmove_date_in.isEmpty() && outsideMonth(row.pmove_date_in, params.month);
}

}  // namespace

double DeliveredQuantity(const DeliveryRecord& record, StockLocation location)
{
    using namespace MovementKind;
    if (record.pmove_check == kIn)
        return record.inCount + record.inQuality;
    if (record.pmove_check == kVoucher)
        return location == kVoucherDepot ? record.inCount + record.inQuality : record.outCount + record.outQuality;
    // A quantity of 0 does not skip the record: FillShipmentRows still makes a batch of it or
    // merges it into the last one.
    return 0;
}

void FillShipmentRows(const SettlementParams& params, std::vector<SettlementRow>& rows, SettlementSource& source)
{
    // Read first: a failing read leaves the list as it was.
    const std::vector<DeliveryRecord> records = source.deliveries(params);
    for (const DeliveryRecord& r : records) {
        const double quantity = DeliveredQuantity(r, params.location);
        if (!rows.empty()) {
            // Only the last batch is compared, so equal records merge only when they follow each
            // other: 3 and 2 in a row give one batch of 5, but with another price between them
            // they stay apart.
            SettlementRow& last = rows.back();
            if (last.prod_code == r.prod_code && last.pmove_price_day == r.pmove_price_day
                && last.pmove_price_month == r.pmove_price_month && last.pmove_price_md == r.pmove_price_md
                && last.pmove_date_in == r.pmove_date_in && last.pmove_date_end == r.pmove_date_end) {
                last.quantity += quantity;
                continue;
            }
        }
        SettlementRow row;
        row.prod_code = r.prod_code;
        row.takeGoods(r);
        row.quantity = quantity;
        row.pmove_price_month = r.pmove_price_month;
        row.pmove_price_day = r.pmove_price_day;
        row.pmove_price_md = r.pmove_price_md;
        row.pmove_date_in = r.pmove_date_in;
        row.pmove_date_end = r.pmove_date_end;
        rows.push_back(std::move(row));
    }
}

void AllocateReturns(const SettlementParams& params, std::vector<SettlementRow>& rows, SettlementSource& source)
{
    const std::vector<DepartureRecord> records = source.departures(params);
    const bool startAsReturn = params.emptyReturnDate == SettlementParams::EmptyReturnDate::BatchStart;
    // A move out walks only the run of its goods' batches (the list is ordered by goods key): each run is
    // worked on in a list of its own, so that a split or a drop moves the run's batches, not the list's.
    std::vector<std::vector<SettlementRow>> runs;
    std::vector<qint64> runGoods;
    for (SettlementRow& row : rows) {
        if (runs.empty() || runGoods.back() != row.prod_code) {
            runs.emplace_back();
            runGoods.push_back(row.prod_code);
        }
        runs.back().push_back(std::move(row));
    }
    for (const DepartureRecord& record : records) {
        const auto found = std::lower_bound(runGoods.begin(), runGoods.end(), record.prod_code);
        if (found == runGoods.end() || *found != record.prod_code)
            continue;
        std::vector<SettlementRow>& run = runs[size_t(found - runGoods.begin())];
        double q = record.quantity;
        size_t i = 0;
        // Takes the oldest batches first. A move of 12 against open batches of 10 and 5 closes the
        // first, leaving 2, then splits the second into 2 closed and 3 open, and stops at 0.
        while (q > 0 && i < run.size()) {
            SettlementRow& row = run[i];
            // A move without a date may take the batch's own start, which then passes the test
            // below; otherwise the empty text sorts before any start that is filled in, and those
            // batches are passed by.
            const QString returnDate = record.pmove_date_in.isEmpty() && startAsReturn ? row.pmove_date_in : record.pmove_date_in;
            if (row.isOpen() && row.pmove_date_in <= returnDate) {
                if (row.quantity <= q) {
                    q -= row.quantity;
                    row.return_date = returnDate;
                } else {
                    SettlementRow rest = row;
                    rest.quantity = row.quantity - q;
                    row.quantity = q;
                    row.return_date = returnDate;
                    q = 0;
                    run.insert(run.begin() + qsizetype(i) + 1, std::move(rest));
                }
            }
            // Indexed anew because the insert above may have moved the run's rows and left the
            // reference dangling.
            if (dropped(run[i], params)) {
                // The next batch slides into position i, so i stays.
                run.erase(run.begin() + qsizetype(i));
                continue;
            }
            ++i;
        }
    }
    rows.clear();
    for (std::vector<SettlementRow>& run : runs)
        for (SettlementRow& row : run)
            rows.push_back(std::move(row));
}

void CalcUsageFees(const SettlementParams& params, std::vector<SettlementRow>& rows)
{
    const Calc::MonthWindow& month = params.month;
    for (SettlementRow& row : rows) {
        QString start = row.pmove_date_in.isEmpty() ? month.firstDay : row.pmove_date_in;
        if (start < month.firstDay)
            start = month.firstDay;
        QString end = row.return_date.isEmpty() ? month.lastDay : row.return_date;
        const QString feeEnd = row.pmove_date_end.isEmpty() ? month.lastDay : row.pmove_date_end;
        if (end > feeEnd)
            end = feeEnd;

        if (start == month.firstDay && end == month.lastDay) {
            row.used_days = kMonthDays;
        } else {
            // From the 10th to the 13th makes 4 days, too few for the monthly price; up to the
            // 14th makes 5, and the whole monthly price is charged. Days that cannot be counted
            // become 0.
            const qint64 days = Calc::DaysInclusive(start, end).value_or(0);
            row.used_days = int(std::clamp<qint64>(days, 0, kMonthDays));
        }

        // The order matters: a batch that ended before the month gets 0 even when its basis is
        // unknown, while an unknown basis otherwise leaves the fee unset, distinct from a fee of
        // 0.
        if (end < month.firstDay || row.pmove_price_md.isEmpty() || row.pmove_price_md == kNotCharged)
            row.fee_amount = 0.0;
        else if (row.pmove_price_md == kMonthly)
            row.fee_amount = row.used_days < kMonthlyFromDays ? 0.0 : row.pmove_price_month * row.quantity;
        else if (row.pmove_price_md == kDaily)
            row.fee_amount = row.pmove_price_day * row.used_days * row.quantity;
        else
            row.fee_amount.reset();
    }
}

SettlementRun RunSettlement(const SettlementParams& params, SettlementSource& source)
{
    SettlementRun run;
    try {
        FillShipmentRows(params, run.rows, source);
        AllocateReturns(params, run.rows, source);
        CalcUsageFees(params, run.rows);
    } catch (const AppError& failure) {
        // The departures read can fail after the deliveries have filled the list, so the half-made
        // batches are dropped.
        run.rows.clear();
        run.failure = failure;
    }
    return run;
}

SettlementRun RunSettlement(const SettlementParams& params)
{
    SettlementRepo repo;
    return RunSettlement(params, repo);
}
