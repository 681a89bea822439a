/*
 * Turns a location, month and class choice into the settlement table. run() builds the parameters,
 * has the batches filled from the deliveries and the departures allocated to them, then computes
 * the fees and passes the rows to tableOf(), which formats them and adds the total. Both reads go
 * through a wrapper that starts a progress step for each, while the fee step runs once on the rows
 * left by the last read.
 */
#include "reports/rules/SettlementSummary.h"

#include "calc/repo/SettlementRepo.h"
#include "calc/rules/SettlementEngine.h"
#include "db/DBReadRun.h"
#include "reports/rules/ReportProgress.h"

namespace SettlementSummary {

namespace {

/// A number as plain text: no exponent, no trailing zeros ("286000", "0.5", "-12").
QString plain(double value)
{
    // The fixed six decimals guarantee a decimal point, which stops the trimming below:
    // "286000.000000" shrinks to "286000." and then "286000", keeping the zeros of the whole
    // number.
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative such as -0.0000001 rounds to "-0.000000" and is trimmed to "-0".
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

/// The settlement's reads, with the progress of the step each one starts: the read's records are the
/// step's items. The progress of a step ends when the next begins or the run ends.
class ProgressSource final : public SettlementSource {
public:
    ProgressSource(SettlementSource& source, ReportProgress& progress, const QString& title)
        : m_source(source), m_progress(progress), m_title(title)
    {
    }
    std::vector<DeliveryRecord> deliveries(const SettlementParams& params) override
    {
        // The read comes before start() because the step's total is its record count; a read that
        // throws starts no step.
        std::vector<DeliveryRecord> records = m_source.deliveries(params);
        m_progress.start(m_title, qint64(records.size()));
        return records;
    }
    std::vector<DepartureRecord> departures(const SettlementParams& params) override
    {
        std::vector<DepartureRecord> records = m_source.departures(params);
        m_progress.start(m_title, qint64(records.size()));
        return records;
    }

private:
    // Both references are borrowed, so the source and the progress must outlive this wrapper.
    SettlementSource& m_source;
    ReportProgress& m_progress;
    QString m_title;
};

}  // namespace

QStringList classNamesOf(const QString& classChoice)
{
    if (classChoice == QStringLiteral("전체"))
        return {};
    if (classChoice == QStringLiteral("자재"))
        return {QStringLiteral("자 재")};
    if (classChoice == QStringLiteral("장비"))
        return {QStringLiteral("경차량"), QStringLiteral("소형장비"), QStringLiteral("시험기구"), QStringLiteral("중장비"),
                QStringLiteral("측량기")};
    return {classChoice};
}

// tableOf() fills its cells by position in this order, so moving a column here means moving its
// cell there, along with the total row's indexes 3 and 15. The list is built on the first call and
// shared by later ones.
const std::vector<ReportColumn>& columns()
{
    using K = ReportCellKind;
    // Wide enough for a date, a goods name and an amount of a billion in the grid's font; the layout
    // file keeps the widths a user gives the columns.
    static const std::vector<ReportColumn> list = {
        {QStringLiteral("물품 code"), 8.25, K::Text, 0, true},
        {QStringLiteral("고유장비"), 7},
        {QStringLiteral("물품CODE"), 8.25},
        {QStringLiteral("품    명"), 10},
        {QStringLiteral("규    격"), 8},
        {QStringLiteral("차량번호"), 7},
        {QStringLiteral("수    량"), 5.75, K::Number, 0},
        {QStringLiteral("월    당"), 7.5, K::Number, 0},
        {QStringLiteral("일    당"), 7, K::Number, 0},
        {QStringLiteral("사용료 적용"), 9.08},
        {QStringLiteral("단    가"), 5.75, K::Number, 0},
        {QStringLiteral("투입일자"), 11},
        {QStringLiteral("출고일자"), 11},
        {QStringLiteral("사용료 종료일자"), 12.33},
        {QStringLiteral("사용일자"), 7},
        {QStringLiteral("사용료계"), 11, K::Number, 2},
        {QStringLiteral("비    고"), 8},
    };
    return list;
}

ReportTable tableOf(const std::vector<SettlementRow>& rows)
{
    ReportTable table;
    if (rows.empty())
        return table;
    table.rows.reserve(rows.size() + 1);
    double total = 0;
    for (const SettlementRow& r : rows) {
        // Adds the unformatted fees, so the total is rounded to six decimals only once, in
        // plain().
        total += r.fee();
        table.rows.push_back({{QString::number(r.prod_code), r.prod_check_one, r.prod_prodcode, r.prod_name, r.prod_stand,
                               r.prod_car_number, plain(r.quantity), plain(r.pmove_price_month), plain(r.pmove_price_day),
                               r.pmove_price_md, r.price_per_unit, r.pmove_date_in, r.return_date, r.pmove_date_end,
                               QString::number(r.used_days), r.fee_amount ? plain(*r.fee_amount) : QString(), r.bigo}});
    }
    ReportRow totalRow;
    // One empty text per entry of columns(), so that the two cells set by index below exist.
    totalRow.cells = QStringList(17, QString());
    totalRow.cells[3] = QStringLiteral("[합  계]");
    totalRow.cells[15] = plain(total);
    totalRow.backColor = kTotalRowColour;
    totalRow.hasBackColor = true;
    table.rows.push_back(totalRow);
    return table;
}

ReportTable run(const Query& query, SettlementSource& source, ReportProgress& progress, const QString& progressTitle)
{
    const SettlementParams params =
        SettlementParams::summary(StockLocation(SiteCode(query.siteCode), ClientCode(query.clientCode)), query.year, query.month,
                                  classNamesOf(query.classChoice));
    ProgressSource reads(source, progress, progressTitle);
    std::vector<SettlementRow> rows;
    DBReadOneState([&] {
        // The block can run again when another PC saved between the reads; clearing drops the
        // batches of the abandoned attempt.
        rows.clear();
        FillShipmentRows(params, rows, reads);
        // Must follow the filling, since the departures are allocated to the rows it produced.
        AllocateReturns(params, rows, reads);
    });
    // The fee step is handed no source, so it stays outside the repeatable block and counts the
    // final rows.
    progress.start(progressTitle, qint64(rows.size()));
    CalcUsageFees(params, rows);
    progress.finish();
    return tableOf(rows);
}

// The texts are joined as given, without padding, so the month must already read "03".
QString printTitle(const QString& yearText, const QString& monthText, const QString& classChoice, const QString& caption)
{
    return yearText + QStringLiteral("년 ") + monthText + QStringLiteral("월 ") + classChoice + QLatin1Char(' ') + caption;
}

QString printHeadLeft(const QString& siteName, const QString& clientName)
{
    // Only this exact name drops the client part; any other text, even an empty one, is put after
    // the dash.
    if (clientName == QStringLiteral("거래처 X"))
        return siteName;
    return siteName + QStringLiteral(" - ") + clientName;
}

}  // namespace SettlementSummary
