#include "movements/repo/MovementListRepo.h"

#include "db/BuiltInRows.h"
#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"
#include "db/TextMatch.h"
#include "movements/rows/MovementKind.h"

namespace {

/// The columns every list read selects, in the order read() takes them.
const QString kColumns = QStringLiteral(
    "SELECT pm.pmove_code, pm.pmove_check, pm.pmove_out_site, pm.pmove_out_client, pm.pmove_in_site, pm.pmove_in_client,"
    " p.prod_name, p.prod_stand, p.prod_car_number,"
    " pm.pmove_out_count, pm.pmove_out_quality, pm.pmove_in_count, pm.pmove_in_quality,"
    " os.site_name, oc.client_name, ins.site_name, inc.client_name"
    " FROM product_move AS pm INNER JOIN product AS p ON p.prod_code = pm.prod_code");

/// " AND <column> contains ?" for each column, matched literally.
QString allContain(std::initializer_list<const char*> columns)
{
    QString sql;
    for (const char* column : columns)
        sql += QStringLiteral(" AND ") + textmatch::ContainsLiteral(QString::fromLatin1(column));
    return sql;
}

QString text(const Recordset& rs, int index)
{
    return rs.field(index).toString();
}

MovementListRow read(const Recordset& rs)
{
    MovementListRow row;
    row.pmove_code = rs.field(0).toLongLong();
    row.pmove_check = text(rs, 1);
    row.pmove_out_site = rs.field(2).toLongLong();
    row.pmove_out_client = rs.field(3).toLongLong();
    row.pmove_in_site = rs.field(4).toLongLong();
    row.pmove_in_client = rs.field(5).toLongLong();
    row.prod_name = text(rs, 6);
    row.prod_stand = text(rs, 7);
    row.prod_car_number = text(rs, 8);
    row.pmove_out_count = rs.field(9).toDouble();
    row.pmove_out_quality = rs.field(10).toDouble();
    row.pmove_in_count = rs.field(11).toDouble();
    row.pmove_in_quality = rs.field(12).toDouble();
    row.out_site_name = text(rs, 13);
    row.out_client_name = text(rs, 14);
    row.in_site_name = text(rs, 15);
    row.in_client_name = text(rs, 16);
    return row;
}

/// " IN (?, ?)" or " = ?" for the kinds, with their values appended.
QString kindCondition(const QStringList& kinds, QVariantList& values)
{
    if (kinds.size() == 1) {
        values.append(kinds.first());
        return QStringLiteral("pm.pmove_check = ?");
    }
    for (const QString& kind : kinds)
        values.append(kind);
    return QStringLiteral("pm.pmove_check IN (") + DBPlaceholders(kinds.size()) + QLatin1Char(')');
}

std::vector<MovementListRow> readAll(const BoundStatement& statement)
{
    Recordset rs;
    const int count = DBQuery(rs, statement.sql, statement.values);
    std::vector<MovementListRow> rows;
    rows.reserve(size_t(qMax(count, 0)));
    for (; !rs.eof(); rs.moveNext())
        rows.push_back(read(rs));
    CloseRecordset(rs);
    return rows;
}

}  // namespace

namespace MovementListRepo {

BoundStatement stockMovesStatement(const StockMoveFilter& filter)
{
    QVariantList values{filter.goodsName, filter.outSiteName, filter.outClientName, filter.inSiteName, filter.inClientName};
    // The key condition is kept off the rowid ("+"), so that the period, not a scan of the keys, chooses
    // the rows.
    QString sql = kColumns
                  + QStringLiteral(" INNER JOIN site AS os ON os.site_code = pm.pmove_out_site"
                                   " INNER JOIN client AS oc ON oc.client_code = pm.pmove_out_client"
                                   " INNER JOIN site AS ins ON ins.site_code = pm.pmove_in_site"
                                   " INNER JOIN client AS inc ON inc.client_code = pm.pmove_in_client WHERE ")
                  + BuiltInRows::CountedMovement(QStringLiteral("+pm.pmove_code"))
                  + allContain({"p.prod_name", "os.site_name", "oc.client_name", "ins.site_name", "inc.client_name"});
    if (!filter.ignorePeriod) {
        sql += QStringLiteral(" AND pm.pmove_date_in BETWEEN ? AND ?");
        values << filter.dateFrom << filter.dateTo;
    }
    sql += QStringLiteral(" AND ") + kindCondition(filter.kinds, values) + QStringLiteral(" ORDER BY pm.pmove_code");
    return {sql, values};
}

std::vector<MovementListRow> stockMoves(const StockMoveFilter& filter)
{
    std::vector<MovementListRow> rows = readAll(stockMovesStatement(filter));
    for (MovementListRow& row : rows) {
        // The list names the side its kind concerns: the receiving place of a stock-in, the giving
        // place of a stock-out.
        const bool showsSource = row.pmove_check == MovementKind::kOut;
        const bool showsDestination = row.pmove_check == MovementKind::kIn;
        if (!showsSource) {
            row.out_site_name.clear();
            row.out_client_name.clear();
        }
        if (!showsDestination) {
            row.in_site_name.clear();
            row.in_client_name.clear();
        }
    }
    return rows;
}

std::vector<MovementListRow> purchaseSales(const QStringList& kinds, const QString& goodsName, qint64 officeCode)
{
    QVariantList values{officeCode, officeCode, officeCode, officeCode, goodsName};
    QString sql = kColumns
                  + QStringLiteral(
                      " LEFT JOIN site AS os ON os.site_code = pm.pmove_out_site AND os.site_code > 1 AND os.office_code = ?"
                      " LEFT JOIN client AS oc ON oc.client_code = pm.pmove_out_client AND oc.client_code > 1"
                      " AND oc.office_code = ?"
                      " LEFT JOIN site AS ins ON ins.site_code = pm.pmove_in_site AND ins.site_code > 1 AND ins.office_code = ?"
                      " LEFT JOIN client AS inc ON inc.client_code = pm.pmove_in_client AND inc.client_code > 1"
                      " AND inc.office_code = ? WHERE ")
                  + BuiltInRows::CountedMovement(QStringLiteral("pm.pmove_code")) + allContain({"p.prod_name"})
                  + QStringLiteral(" AND ");
    sql += kindCondition(kinds, values) + QStringLiteral(" ORDER BY pm.pmove_code");
    return readAll({sql, values});
}

std::optional<MovementListRow> savedMove(qint64 pmoveCode)
{
    const QString sql =
        kColumns
        + QStringLiteral(" LEFT JOIN site AS os ON os.site_code = pm.pmove_out_site AND pm.pmove_out_site <> 1"
                         " LEFT JOIN client AS oc ON oc.client_code = pm.pmove_out_client AND pm.pmove_out_client <> 1"
                         " LEFT JOIN site AS ins ON ins.site_code = pm.pmove_in_site AND pm.pmove_in_site <> 1"
                         " LEFT JOIN client AS inc ON inc.client_code = pm.pmove_in_client AND pm.pmove_in_client <> 1"
                         " WHERE pm.pmove_code = ?");
    std::vector<MovementListRow> rows = readAll({sql, {pmoveCode}});
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

}  // namespace MovementListRepo
