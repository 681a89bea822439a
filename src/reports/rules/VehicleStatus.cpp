/*
 * Produces the vehicle list in two passes: the first turns each record into a row with blank site
 * cells, the second looks up each vehicle's arrival and writes the site and in-date into the row
 * of the same index. Rows are plain lists of cells matched to columns() by position only, so the
 * column list, the cell list in runOnce and kSiteColumn have to change together.
 */
#include "reports/rules/VehicleStatus.h"

#include "db/DBReadRun.h"
#include "reports/repo/VehicleRepo.h"
#include "reports/rules/ReportProgress.h"

namespace {

/// A number as plain text without exponent or trailing zeros.
QString plain(double value)
{
    QString text = QString::number(value, 'f', 6);
    // For a finite value the zeros end at the decimal point at the latest, so 300 keeps its own
    // zeros: "300.000000", "300.", "300".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

/// The built-in site every stock-out goes to: an arrival there shows no site.
const QString kNoSite = QStringLiteral("없음");

/// Column of the site name (from 0).
constexpr int kSiteColumn = 9;

}  // namespace

namespace VehicleStatus {

const std::vector<ReportColumn>& columns()
{
    using K = ReportCellKind;
    static const std::vector<ReportColumn> cols{
        {QStringLiteral("물품code"), 8, K::Text, 0, true},
        {QStringLiteral("차 량 명"), 12},
        {QStringLiteral("차량번호"), 10},
        {QStringLiteral("승차인원"), 7},
        {QStringLiteral("구 입 일"), 11},
        {QStringLiteral("구 입 액"), 11, K::Number},
        {QStringLiteral("월상각액"), 10, K::Number},
        {QStringLiteral("미상각잔액"), 11, K::Number},
        {QStringLiteral(" "), 2},
        {QStringLiteral("사용현장"), 14},
        {QStringLiteral("현장투입일"), 11},
        {QStringLiteral("보험기간"), 16},
        {QStringLiteral("현보험료"), 10, K::Number},
        {QStringLiteral("전년보험료"), 10, K::Number},
        {QStringLiteral("전전년보험료"), 11, K::Number},
        {QStringLiteral("전전전년보험료"), 12, K::Number},
        {QStringLiteral("사고유무"), 7},
        {QStringLiteral("대 리 점"), 12},
        {QStringLiteral("비    고"), 16},
    };
    return cols;
}

namespace {

ReportTable runOnce(const QString& filterText, const QString& referenceDate, VehicleSource& source, ReportProgress& progress,
                    const QString& progressTitle)
{
    const std::vector<VehicleRecord> vehicles = source.vehicles(filterText);
    ReportTable table;
    for (const VehicleRecord& v : vehicles) {
        // The two empty texts after the blank column are cells 9 and 10, the site and its date;
        // they stay empty unless the second pass fills them.
        table.rows.push_back({{QString::number(v.prod_code), v.prod_car_name, v.prod_car_number, v.prod_car_people,
                               v.prod_buy_date, plain(v.prod_price_in), plain(v.prod_car_repay_month),
                               plain(v.prod_car_repay_remainder), QStringLiteral(" "), QString(), QString(), v.prod_car_date_guar,
                               plain(v.prod_car_now_year), plain(v.prod_car_prev_year), plain(v.prod_car_pprev_year),
                               plain(v.prod_car_ppprev_year), v.prod_car_check_trouble, v.prod_car_agency, v.prod_bigo}});
    }
    // Without vehicles the progress is neither started nor finished.
    if (vehicles.empty())
        return table;
    progress.start(progressTitle, static_cast<qint64>(vehicles.size()));
    // Ends the progress on every way out of the loop, including a failing arrival read.
    struct Finish {
        ReportProgress& p;
        ~Finish() { p.finish(); }
    } finish{progress};
    for (std::size_t i = 0; i < vehicles.size(); ++i) {
        // Without a reference date no arrival is read, yet the step below is still taken, so the
        // progress reaches the announced count.
        if (!referenceDate.isEmpty()) {
            const std::optional<VehicleArrival> arrival = source.arrivalAt(vehicles[i].prod_code, referenceDate);
            // The optional is tested first, because reading site_name from an empty one would be
            // undefined.
            if (arrival && arrival->site_name != kNoSite) {
                table.rows[i].cells[kSiteColumn] = arrival->site_name;
                table.rows[i].cells[kSiteColumn + 1] = arrival->pmove_date_in;
            }
        }
        progress.step();
    }
    return table;
}

}  // namespace

ReportTable run(const QString& filterText, const QString& referenceDate, VehicleSource& source, ReportProgress& progress,
                const QString& progressTitle)
{
    return DBReadOneStateOf([&] { return runOnce(filterText, referenceDate, source, progress, progressTitle); });
}

}  // namespace VehicleStatus
