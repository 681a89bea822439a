#include "reports/repo/FeeComparisonRepo.h"

#include <set>

#include "calc/rules/CalcBasics.h"
#include "db/KeptRows.h"
#include "db/QueryRow.h"
#include "db/TextMatch.h"
#include "db/modMDB_Func.h"

namespace FeeComparisonRepo {

namespace {

/// The most record keys one statement of a long read covers.
constexpr qint64 kKeysPerRead = 65536;

}  // namespace

void costKinds(const QString& classFilter, const std::function<void(const QString&)>& each)
{
    // CROSS JOIN: one pass over the cost records, each goods found by its key, rather than the planner's
    // walk of the goods with a seek per record through the goods index. In statements of a range of record
    // keys each, so that none holds the file long; the kinds of all of them, each once, in the engine's
    // binary order (that of their UTF-8 bytes).
    QString sql = QStringLiteral(
        "SELECT DISTINCT IFNULL(i.pinfo_check, '') AS k FROM product_info i CROSS JOIN product p ON p.prod_code = i.prod_code"
        " WHERE i.pinfo_code > 1 AND i.pinfo_code BETWEEN ? AND ?");
    QVariantList filter;
    if (classFilter != Calc::kAllClasses) {
        sql += QStringLiteral(" AND p.prod_classname = ? COLLATE BINARY");
        filter << classFilter;
    }
    std::set<QByteArray> kinds;
    for (const auto& [first, last] : DBKeyRanges(QStringLiteral("product_info"), QStringLiteral("pinfo_code"), kKeysPerRead))
        DBQueryRowsKept(sql, QVariantList{first, last} + filter, {QStringLiteral("product_info"), QStringLiteral("product")},
                        [&kinds](const QueryRow& row) { kinds.insert(row.fieldUtf8(0).toByteArray()); });
    for (const QByteArray& kind : kinds)
        each(QString::fromUtf8(kind));
}

void goods(const QString& classFilter, const QString& nameText, const std::function<void(const Goods&)>& each)
{
    QString sql = QStringLiteral("SELECT prod_code, IFNULL(prod_name, ''), IFNULL(prod_stand, ''), IFNULL(prod_buy_date, ''),"
                                 " IFNULL(prod_car_number, ''), prod_price_in, prod_car_repay_remainder FROM product"
                                 " WHERE prod_code > 1 AND ")
                  + textmatch::ContainsLiteral(QStringLiteral("IFNULL(prod_name, '')"));
    QVariantList values{nameText};
    if (classFilter != Calc::kAllClasses) {
        sql += QStringLiteral(" AND prod_classname = ? COLLATE BINARY");
        values << classFilter;
    }
    sql += QStringLiteral(" ORDER BY prod_classname, prod_name, prod_stand");
    DBQueryRowsKept(sql, values, {QStringLiteral("product")}, [&each](const QueryRow& row) {
        Goods g;
        g.code = row.fieldInteger(0);
        g.name = row.fieldText(1);
        g.stand = row.fieldText(2);
        g.buyDate = row.fieldText(3);
        g.carNumber = row.fieldText(4);
        g.price = row.fieldIsNull(5) ? 0 : row.fieldReal(5);
        g.balance = row.fieldIsNull(6) ? 0 : row.fieldReal(6);
        each(g);
    });
}

void costSums(const QString& from, const QString& to, const std::function<void(qint64, const QString&, double)>& each)
{
    DBQueryRowsKept(QStringLiteral("SELECT prod_code, IFNULL(pinfo_check, '') AS k, TOTAL(pinfo_price) FROM product_info"
                                   " WHERE pinfo_date >= ? AND pinfo_date <= ? GROUP BY prod_code, k COLLATE BINARY"),
                    {from, to}, {QStringLiteral("product_info")},
                    [&each](const QueryRow& row) { each(row.fieldInteger(0), row.fieldText(1), row.fieldReal(2)); });
}

}  // namespace FeeComparisonRepo
