#include "movements/repo/MovementListRepo.h"

#include "db/BuiltInRows.h"
#include "db/QueryRow.h"
#include "db/SteppedRead.h"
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
    " os.site_name, oc.client_name, ins.site_name, inc.client_name, pm.pmove_date_in"
    " FROM product_move AS pm INNER JOIN product AS p ON p.prod_code = pm.prod_code");

/// " AND <column> contains ?" for each column, matched literally.
QString allContain(std::initializer_list<const char*> columns)
{
    QString sql;
    for (const char* column : columns)
        sql += QStringLiteral(" AND ") + textmatch::ContainsLiteral(QString::fromLatin1(column));
    return sql;
}

MovementListRow read(const QueryRow& row)
{
    MovementListRow r;
    r.pmove_code = row.fieldInteger(0);
    r.pmove_check = row.fieldText(1);
    r.pmove_out_site = row.fieldInteger(2);
    r.pmove_out_client = row.fieldInteger(3);
    r.pmove_in_site = row.fieldInteger(4);
    r.pmove_in_client = row.fieldInteger(5);
    r.prod_name = row.fieldText(6);
    r.prod_stand = row.fieldText(7);
    r.prod_car_number = row.fieldText(8);
    r.pmove_out_count = row.fieldReal(9);
    r.pmove_out_quality = row.fieldReal(10);
    r.pmove_in_count = row.fieldReal(11);
    r.pmove_in_quality = row.fieldReal(12);
    r.out_site_name = row.fieldText(13);
    r.out_client_name = row.fieldText(14);
    r.in_site_name = row.fieldText(15);
    r.in_client_name = row.fieldText(16);
    return r;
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

/// A list's statement without its order, and the order it is read in steps by: the movement date, then the
/// key (through the date index), or the key alone (the ledger's own order).
struct ListRead {
    QString sql;
    QVariantList values;
    bool byDate = false;

    QString order() const
    {
        return byDate ? QStringLiteral(" ORDER BY pm.pmove_date_in, pm.pmove_code") : QStringLiteral(" ORDER BY pm.pmove_code");
    }
};

/// The rows of a list, in key order. A long list (a year's stock-ins of a large ledger) is read in statements
/// of a moment each (db/SteppedRead.h), each going on after the last row the one before read, so that no
/// statement holds the file long: each row is as the file held it when its statement read it. A row another
/// PC moved past the place read meanwhile is read again: the later read of a key is the one listed.
std::vector<MovementListRow> readAll(const ListRead& list)
{
    std::vector<MovementListRow> rows;
    DBReadListInSteps({list.sql, list.values, list.byDate ? QStringLiteral("pm.pmove_date_in") : QString(), 17,
                       QStringLiteral("pm.pmove_code"), 0},
                      [&](const QueryRow& row) { rows.push_back(read(row)); });
    if (!list.byDate)
        return rows;
    return DBEachKeyOnce(std::move(rows), [](const MovementListRow& row) { return row.pmove_code; });
}

}  // namespace

namespace MovementListRepo {

namespace {

/// The stock-in and stock-out list's statement without its order.
ListRead stockMovesList(const StockMoveFilter& filter)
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
    sql += QStringLiteral(" AND ") + kindCondition(filter.kinds, values);
    return {sql, values, !filter.ignorePeriod};
}

}  // namespace

BoundStatement stockMovesStatement(const StockMoveFilter& filter)
{
    const ListRead list = stockMovesList(filter);
    return {list.sql + list.order(), list.values};
}

std::vector<MovementListRow> stockMoves(const StockMoveFilter& filter)
{
    std::vector<MovementListRow> rows = readAll(stockMovesList(filter));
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
    sql += kindCondition(kinds, values);
    return readAll({sql, values, false});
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
    std::vector<MovementListRow> rows = readAll({sql, {pmoveCode}, false});
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

}  // namespace MovementListRepo
