#include "reports/repo/InOutSummaryRepo.h"

#include "db/Recordset.h"
#include "db/TextMatch.h"
#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"

using namespace InOutSummary;

QStringList InOutSummaryRepo::dates(const Query& query)
{
    const QString side = query.view == View::In ? QStringLiteral("pmove_in") : QStringLiteral("pmove_out");
    Recordset rs;
    DBQuery(rs,
            QStringLiteral("SELECT DISTINCT IFNULL(pmove_date_in, '') AS d FROM product_move WHERE pmove_code > 1 AND ") + side
                + QStringLiteral("_site = ? AND ") + side + QStringLiteral("_client = ? ORDER BY d"),
            {query.location.site(), query.location.client()});
    QStringList dates;
    for (; !rs.eof(); rs.moveNext())
        dates.append(rs.field(0).toString());
    CloseRecordset(rs);
    return dates;
}

std::vector<MoveGroup> InOutSummaryRepo::moves(const Query& query)
{
    // The two location conditions are written as a union so that each seeks by its own index.
    const QString columns = QStringLiteral(
        "SELECT IFNULL(pm.pmove_check, '') AS k, IFNULL(p.prod_name, '') AS n, IFNULL(p.prod_stand, '') AS s,"
        " IFNULL(pm.pmove_date_in, '') AS d, pm.pmove_in_site, pm.pmove_in_client, pm.pmove_out_site, pm.pmove_out_client,"
        " TOTAL(pm.pmove_in_count), TOTAL(pm.pmove_in_quality), TOTAL(pm.pmove_out_count), TOTAL(pm.pmove_out_quality)"
        " FROM product_move AS pm INNER JOIN product AS p ON p.prod_code = pm.prod_code WHERE pm.pmove_code > 1 AND ");
    const QString name = QStringLiteral(" AND ") + textmatch::ContainsLiteral(QStringLiteral("p.prod_name"));
    const QString group = QStringLiteral(" GROUP BY k, n, s, d, pm.pmove_in_site, pm.pmove_in_client, pm.pmove_out_site, pm.pmove_out_client");
    const QString sql = columns + QStringLiteral("pm.pmove_in_site = ? AND pm.pmove_in_client = ?") + name + group
                        + QStringLiteral(" UNION ALL ") + columns
                        + QStringLiteral("pm.pmove_out_site = ? AND pm.pmove_out_client = ?"
                                         " AND NOT (pm.pmove_in_site = ? AND pm.pmove_in_client = ?)")
                        + name + group;
    const qint64 site = query.location.site();
    const qint64 client = query.location.client();
    Recordset rs;
    DBQuery(rs, sql, {site, client, query.nameText, site, client, site, client, query.nameText});
    std::vector<MoveGroup> groups;
    groups.reserve(size_t(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext()) {
        MoveGroup g;
        g.kind = rs.field(0).toString();
        g.name = rs.field(1).toString();
        g.stand = rs.field(2).toString();
        g.date = rs.field(3).toString();
        g.destination = StockLocation(SiteCode(rs.field(4).toLongLong()), ClientCode(rs.field(5).toLongLong()));
        g.source = StockLocation(SiteCode(rs.field(6).toLongLong()), ClientCode(rs.field(7).toLongLong()));
        g.inCount = rs.field(8).toDouble();
        g.inQuality = rs.field(9).toDouble();
        g.outCount = rs.field(10).toDouble();
        g.outQuality = rs.field(11).toDouble();
        groups.push_back(std::move(g));
    }
    CloseRecordset(rs);
    return groups;
}
