#include "calc/repo/SettlementRepo.h"

#include "db/modMDB_Func.h"
#include "movements/rows/MovementKind.h"

namespace {

QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

/// The goods conditions both reads share: the print mark and the class names, bound as values.
void appendGoodsFilters(const SettlementParams& params, QString& sql, QVariantList& values)
{
    if (params.printedOnly) {
        sql += QStringLiteral(" AND p.prod_check_print = ? COLLATE BINARY");
        values.append(QStringLiteral("표시"));
    }
    if (!params.classNames.isEmpty()) {
        sql += QStringLiteral(" AND p.prod_classname COLLATE BINARY IN (") + placeholders(params.classNames.size())
               + QLatin1Char(')');
        for (const QString& name : params.classNames)
            values.append(name);
    }
}

}  // namespace

BoundStatement SettlementRepo::deliveriesStatement(const SettlementParams& params)
{
    using namespace MovementKind;
    QString sql = QStringLiteral(
        "SELECT p.prod_code, IFNULL(p.prod_check_one, ''), IFNULL(p.prod_prodcode, ''), IFNULL(p.prod_classname, ''),"
        " IFNULL(p.prod_name, ''), IFNULL(p.prod_stand, ''), IFNULL(p.prod_car_number, ''), m.pmove_check,"
        " TOTAL(m.pmove_in_count), TOTAL(m.pmove_in_quality), TOTAL(m.pmove_out_count), TOTAL(m.pmove_out_quality),"
        " IFNULL(m.pmove_price_day, 0) AS price_day, IFNULL(m.pmove_price_month, 0) AS price_month,"
        " IFNULL(m.pmove_price_md, '') AS price_md, IFNULL(m.pmove_date_in, '') AS date_in,"
        " IFNULL(m.pmove_date_end, '') AS date_end"
        " FROM product_move AS m INNER JOIN product AS p ON p.prod_code = m.prod_code"
        " WHERE m.pmove_in_site = ? AND m.pmove_in_client = ? AND m.pmove_check IN (?, ?, ?)"
        " AND m.pmove_code > 1 AND p.prod_code > 1");
    QVariantList values{params.location.site(), params.location.client(), kIn, kPurchase, kVoucher};
    switch (params.window) {
    case SettlementParams::DeliveryWindow::Month:
        sql += QStringLiteral(" AND substr(m.pmove_date_in, 1, 7) = ?");
        values.append(params.month.monthKey());
        break;
    case SettlementParams::DeliveryWindow::YearToMonth:
        sql += QStringLiteral(" AND substr(m.pmove_date_in, 1, 4) = ? AND m.pmove_date_in < ?");
        values.append(params.month.yearKey());
        values.append(params.month.monthKey() + QStringLiteral("-32"));
        break;
    case SettlementParams::DeliveryWindow::UpToMonthEnd:
        sql += QStringLiteral(" AND IFNULL(m.pmove_date_in, '') <= ?");
        values.append(params.month.lastDay);
        break;
    }
    appendGoodsFilters(params, sql, values);
    sql += QStringLiteral(
        " GROUP BY m.prod_code, m.pmove_check, m.pmove_out_site, m.pmove_out_client, price_day, price_month, price_md,"
        " date_in, date_end ORDER BY m.prod_code, date_in");
    return {sql, values};
}

BoundStatement SettlementRepo::departuresStatement(const SettlementParams& params)
{
    using namespace MovementKind;
    QString sql = QStringLiteral(
        "SELECT m.prod_code, CASE WHEN m.pmove_check = ? THEN 0 ELSE TOTAL(m.pmove_out_count) + TOTAL(m.pmove_out_quality) END,"
        " IFNULL(m.pmove_date_in, '') AS date_in, IFNULL(m.pmove_price_day, 0) AS price_day,"
        " IFNULL(m.pmove_price_month, 0) AS price_month, IFNULL(m.pmove_price_md, '') AS price_md,"
        " IFNULL(m.pmove_date_end, '') AS date_end"
        " FROM product_move AS m INNER JOIN product AS p ON p.prod_code = m.prod_code"
        " WHERE m.pmove_out_site = ? AND m.pmove_out_client = ? AND m.pmove_check IN (?, ?, ?)"
        " AND IFNULL(m.pmove_date_in, '') <= ? AND m.pmove_code > 1 AND p.prod_code > 1");
    QVariantList values{kSale, params.location.site(), params.location.client(), kOut, kSale, kVoucher, params.month.lastDay};
    appendGoodsFilters(params, sql, values);
    sql += QStringLiteral(" GROUP BY m.prod_code, m.pmove_check, price_day, price_month, price_md, date_in, date_end"
                          " ORDER BY m.prod_code, date_in, m.pmove_check, price_day, price_month, price_md, date_end");
    return {sql, values};
}

std::vector<DeliveryRecord> SettlementRepo::deliveries(const SettlementParams& params)
{
    const BoundStatement statement = deliveriesStatement(params);
    std::vector<DeliveryRecord> records;
    DBQueryRows(statement.sql, statement.values, [&records](const QueryRow& row) {
        DeliveryRecord r;
        r.prod_code = row.fieldInteger(0);
        r.prod_check_one = row.fieldText(1);
        r.prod_prodcode = row.fieldText(2);
        r.prod_classname = row.fieldText(3);
        r.prod_name = row.fieldText(4);
        r.prod_stand = row.fieldText(5);
        r.prod_car_number = row.fieldText(6);
        r.pmove_check = row.fieldText(7);
        r.inCount = row.fieldReal(8);
        r.inQuality = row.fieldReal(9);
        r.outCount = row.fieldReal(10);
        r.outQuality = row.fieldReal(11);
        r.pmove_price_day = row.fieldReal(12);
        r.pmove_price_month = row.fieldReal(13);
        r.pmove_price_md = row.fieldText(14);
        r.pmove_date_in = row.fieldText(15);
        r.pmove_date_end = row.fieldText(16);
        records.push_back(std::move(r));
    });
    return records;
}

std::vector<DepartureRecord> SettlementRepo::departures(const SettlementParams& params)
{
    const BoundStatement statement = departuresStatement(params);
    std::vector<DepartureRecord> records;
    DBQueryRows(statement.sql, statement.values, [&records](const QueryRow& row) {
        records.push_back({row.fieldInteger(0), row.fieldReal(1), row.fieldText(2)});
    });
    return records;
}
