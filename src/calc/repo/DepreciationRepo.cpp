#include "calc/repo/DepreciationRepo.h"

#include "db/modMDB_Func.h"

namespace {

std::vector<DepreciableItem> read(const QString& sql, const QVariantList& values)
{
    std::vector<DepreciableItem> items;
    DBQueryRows(sql, values, [&items](const QueryRow& row) {
        items.push_back(
            {row.fieldInteger(0), row.fieldText(1), row.fieldText(2), row.fieldText(3), row.fieldText(4), row.fieldReal(5)});
    });
    return items;
}

}  // namespace

namespace DepreciationRepo {

std::vector<DepreciableItem> goodsOfOffice(qint64 officeCode)
{
    return read(QStringLiteral("SELECT prod_code, IFNULL(prod_classname, ''), IFNULL(prod_name, ''), IFNULL(prod_stand, ''),"
                               " IFNULL(prod_buy_date, ''), prod_price_in FROM product"
                               " WHERE prod_code > 1 AND office_code = ? ORDER BY prod_classname, prod_name, prod_code"),
                {officeCode});
}

std::vector<DepreciableItem> markedCostRecordsOfOffice(qint64 officeCode)
{
    return read(QStringLiteral("SELECT p.prod_code, IFNULL(p.prod_classname, ''), IFNULL(p.prod_name, ''),"
                               " IFNULL(p.prod_stand, ''), IFNULL(i.pinfo_date, ''), i.pinfo_price"
                               // CROSS JOIN keeps the cost records the outer loop: read in key order, each
                               // goods found by its key. Left to itself the planner walks the goods and
                               // fetches their records through the goods index one seek at a time, then sorts
                               // them (ten times slower over 100,000 records).
                               " FROM product_info AS i CROSS JOIN product AS p ON p.prod_code = i.prod_code"
                               " WHERE i.pinfo_code > 1 AND i.pinfo_repay_check = ? COLLATE BINARY AND p.office_code = ?"
                               " ORDER BY i.pinfo_code"),
                {QStringLiteral("적용"), officeCode});
}

}  // namespace DepreciationRepo
