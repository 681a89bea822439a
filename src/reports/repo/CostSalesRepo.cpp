#include "reports/repo/CostSalesRepo.h"

#include "db/QueryRow.h"
#include "db/modMDB_Func.h"

namespace {

/// A summed amount as the report reads it: a null sum counts 0.
double amountOf(const QueryRow& row, int index)
{
    return row.fieldIsNull(index) ? 0 : row.fieldReal(index);
}

const QString kInPeriod = QStringLiteral("account_code > 1 AND account_date >= ? AND account_date <= ?");

}  // namespace

namespace CostSalesRepo {

void costSums(const QString& from, const QString& to, const std::function<void(const QString&, const QString&, double)>& each)
{
    DBQueryRows(QStringLiteral("SELECT IFNULL(account_check, '') AS c, IFNULL(account_name, '') AS n, TOTAL(account_price)"
                               " FROM account WHERE ")
                    + kInPeriod
                    + QStringLiteral(" AND IFNULL(account_check, '') <> ? COLLATE BINARY"
                                     " GROUP BY c COLLATE BINARY, n COLLATE BINARY ORDER BY c COLLATE BINARY, n COLLATE BINARY"),
                {from, to, kSalesCategory},
                [&each](const QueryRow& row) { each(row.fieldText(0), row.fieldText(1), amountOf(row, 2)); });
}

void costRecordSums(const QString& from, const QString& to, const std::function<void(const QString&, double)>& each)
{
    DBQueryRows(QStringLiteral("SELECT IFNULL(pinfo_check, '') AS k, TOTAL(pinfo_price) FROM product_info"
                               " WHERE pinfo_code > 1 AND pinfo_date >= ? AND pinfo_date <= ?"
                               " GROUP BY k COLLATE BINARY ORDER BY k COLLATE BINARY"),
                {from, to}, [&each](const QueryRow& row) { each(row.fieldText(0), amountOf(row, 1)); });
}

void salesSums(const QString& from, const QString& to, const std::function<void(const QString&, double)>& each)
{
    DBQueryRows(QStringLiteral("SELECT IFNULL(account_name, '') AS n, TOTAL(account_price) FROM account WHERE ") + kInPeriod
                    + QStringLiteral(" AND account_check = ? COLLATE BINARY GROUP BY n COLLATE BINARY ORDER BY n COLLATE BINARY"),
                {from, to, kSalesCategory}, [&each](const QueryRow& row) { each(row.fieldText(0), amountOf(row, 1)); });
}

}  // namespace CostSalesRepo
