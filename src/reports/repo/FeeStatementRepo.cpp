/*
 * Reads the class names and the location lists that the usage-fee statements start from. Both
 * location lists go through one helper with the same joins and differ only in the condition and
 * the order they pass to it.
 */
#include "reports/repo/FeeStatementRepo.h"

#include "db/TableDef.h"
#include "db/modMDB_Func.h"

namespace {

// The condition and the order go into the statement as they are, so they must be fixed SQL;
// anything variable belongs in the values, one for each question mark. The inner joins drop a pair
// whose client or site has no row in its register.
std::vector<FeeLocation> readLocations(const QString& where, const QVariantList& values, const QString& order)
{
    const QString sql = QStringLiteral("SELECT cs.client_code, cs.site_code, IFNULL(c.client_name, ''), IFNULL(s.site_name, '')"
                                       " FROM client_site AS cs INNER JOIN client AS c ON c.client_code = cs.client_code"
                                       " INNER JOIN site AS s ON s.site_code = cs.site_code WHERE ")
                        + where + QStringLiteral(" ORDER BY ") + order;
    std::vector<FeeLocation> locations;
    DBQueryRows(sql, values, [&locations](const QueryRow& row) {
        FeeLocation l;
        l.client_code = row.fieldInteger(0);
        l.site_code = row.fieldInteger(1);
        l.client_name = row.fieldText(2);
        l.site_name = row.fieldText(3);
        locations.push_back(std::move(l));
    });
    return locations;
}

}  // namespace

QStringList FeeStatementRepo::classNames(const QStringList& only)
{
    QString sql = QStringLiteral("SELECT prod_classname FROM product WHERE prod_code > 1 AND prod_classname IS NOT NULL");
    QVariantList values;
    // An empty list means every class, so the IN clause is left off rather than written with
    // nothing in it.
    if (!only.isEmpty()) {
        for (const QString& name : only)
            values << name;
        sql += QStringLiteral(" AND prod_classname COLLATE BINARY IN (") + DBPlaceholders(only.size()) + QLatin1Char(')');
    }
    // Binary grouping keeps apart two classes that differ only in letter case.
    sql += QStringLiteral(" GROUP BY prod_classname COLLATE BINARY ORDER BY prod_classname COLLATE BINARY");
    QStringList names;
    DBQueryRows(sql, values, [&names](const QueryRow& row) { names << row.fieldText(0); });
    return names;
}

std::vector<FeeLocation> FeeStatementRepo::siteLocations()
{
    return readLocations(QStringLiteral("cs.client_code <> 2 AND cs.site_code <> 2"), {},
                         QStringLiteral("s.site_name, c.client_name"));
}

std::vector<FeeLocation> FeeStatementRepo::companyLocations()
{
    // A null name is compared as an empty text; compared as null, the condition would not hold and
    // the pair would be lost.
    return readLocations(QStringLiteral("cs.client_code > 1 AND cs.site_code > 1 AND IFNULL(c.client_name, '') <> ?"
                                        " AND IFNULL(s.site_name, '') <> ? AND IFNULL(c.client_name, '') <> ?"),
                         {QStringLiteral("중기사업소"), QStringLiteral("중기사업소"), QStringLiteral("거래처 X")},
                         QStringLiteral("c.client_name, s.site_name"));
}
