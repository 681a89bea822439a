#pragma once
#include <QStringList>
#include <optional>
#include <vector>

#include "db/InUseGuard.h"
#include "db/TableDef.h"
#include "db/modMDB_Func.h"
#include "goods/rows/ProductRow.h"

/// The goods register `product`: its declaration and the statements on it. Failures throw AppError
/// and show nothing (the repository convention of db/modMDB_Func.h).
namespace ProductRepo {

/// Which goods the goods list shows (always those of one business place, key above 1).
struct ListFilter {
    qint64 officeCode = 1;
    /// Part of the goods name (`prod_name` only, a LIKE pattern "%" + text + "%" with the text as typed);
    /// empty: every name.
    QString nameContains;
    /// The goods class, matched exactly (the empty text lists the goods without a class); nullopt: every
    /// class.
    std::optional<QString> className;
    /// The view: 0 all goods, 1 goods without the vehicle flag, 2 vehicles.
    int view = 0;
    /// The print mark: 0 all, 1 marked "표시", 2 not marked.
    int printMark = 0;
};

/// The table's declaration: every column, the built-in row 1 ("없음"), a unique index on the visible
/// goods code where it is not empty (held back by the upgrade of a file whose rows break it).
const TableDef& table();

/// The goods list: every column of the goods that pass the filter, ordered by class, name and key.
std::vector<ProductRow> list(const ListFilter& filter);

/// The goods picker's search: every column of the goods of a business place (key above 1) whose name,
/// short name or visible code contains the text (LIKE "%" + text + "%", as typed; an empty text lists
/// them all), in key order.
std::vector<ProductRow> search(qint64 officeCode, const QString& text);

/// The distinct goods classes of the goods with a key above 1, in ascending order: of one business place
/// when given, else of every business place. A goods row without a class gives the empty text.
QStringList classNames(std::optional<qint64> officeCode);

/// Every column of a row; nullopt when there is none.
std::optional<ProductRow> byKey(qint64 prodCode);

/// Inserts a row with the audit stamps of the logged-in user; the row's key becomes the new one,
/// which is returned. `prod_check_print` is not written: a new row is not marked for printing.
qint64 insert(ProductRow& row);

/// Saves the row of row.prod_code: every column but the key, `office_code`, the insert stamps and
/// `prod_check_print`; the edit stamps become the logged-in user and the database's time. Returns the
/// number of rows changed (0 when the key is gone).
int update(ProductRow& row);

/// Sets the print mark `prod_check_print` ("표시" or "") of one row. Returns the number of rows changed.
int setPrintMark(qint64 prodCode, const QString& mark);

/// Deletes the row of a key; the number of rows deleted (0 when it is gone). Runs no check: the goods list
/// runs deleteGuards() first.
int remove(qint64 prodCode);

/// What keeps a goods row from being deleted, in the order the checks run: voucher lines, the older
/// in/out records, a goods row whose visible code is the key written as text, cost records, the older
/// goods snapshots (by key, then by visible code as text), movements, repairs.
std::vector<InUseGuard> deleteGuards();

/// The number of rows whose visible goods code equals goodsCode (letter case not significant), the
/// row of leftOutKey left out when that key is greater than 1.
qint32 codeCount(const QString& goodsCode, qint64 leftOutKey);

/// The numbered series of visible goods codes of a length (10 for the goods dialog's automatic codes,
/// 20 for the product copy), for DBGetNewCode: codes of exactly that many digits take part.
NewCodeSeries codeSeries(qint16 length);

}  // namespace ProductRepo
