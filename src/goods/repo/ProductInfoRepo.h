#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "db/TableDef.h"
#include "goods/rows/ProductInfoListRow.h"
#include "goods/rows/ProductInfoRow.h"

/// The second goods register `product_info` (cost records): its declaration and the statements on it.
/// Failures throw AppError and show nothing (the repository convention of db/modMDB_Func.h).
namespace ProductInfoRepo {

/// The table's declaration: every column (`pinfo_repay_check` added by schema version 2), the built-in
/// row 1, and indexes on the goods item and on the registration date.
const TableDef& table();

/// Every column of a record; nullopt when there is none.
std::optional<ProductInfoRow> byKey(qint64 pinfoCode);

/// Inserts a record with the audit stamps of the logged-in user; its key becomes the new one, which is
/// returned.
qint64 insert(ProductInfoRow& row);

/// Saves the record of row.pinfo_code: every column but the key, `office_code`, `client_code`,
/// `site_code`, `pinfo_empname` and the insert stamps. Returns the number of rows changed.
int update(ProductInfoRow& row);

/// Deletes the record of a key. Returns the number of rows deleted.
int remove(qint64 pinfoCode);

/// The conditions of the cost record list. Records of every business place are listed.
struct ListFilter {
    /// Leave the registration period out (기간무시).
    bool ignorePeriod = false;
    /// The registration period, "yyyy-mm-dd", both ends included, compared as texts: a record without
    /// a date is outside every period, and a period whose start lies after its end holds nothing.
    QString dateFrom;
    QString dateTo;
    /// The cost kind the records must have exactly (letter case not significant); none: every kind.
    std::optional<QString> costKind;
    /// Text the goods name must contain (a LIKE pattern "%" + text + "%", its wildcard characters
    /// acting as typed); empty: every name.
    QString goodsText;
    /// The goods item the records must be of, when greater than 1.
    qint64 goodsCode = 1;
};

/// The records above the built-in row that meet the filter, with their goods, ordered by goods name,
/// standard, vehicle number and registration date (then by key), handed one by one to each. A record
/// whose goods row is gone is not listed.
void list(const ListFilter& filter, const std::function<void(const ProductInfoListRow&)>& each);

/// One record with its goods, whatever the list's filter; nullopt when there is none.
std::optional<ProductInfoListRow> listRow(qint64 pinfoCode);

/// The cost kinds in use: the distinct kinds of the records above the built-in row, sorted.
QStringList costKinds();

}  // namespace ProductInfoRepo
