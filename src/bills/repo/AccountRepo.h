#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "bills/rows/AccountRow.h"
#include "db/TableDef.h"

/// The cash book `account`: its declaration and every statement on it. The cash book has no business
/// place: every statement sees the entries of every business place. Failures throw AppError and show
/// nothing (the repository convention of db/modMDB_Func.h).
namespace AccountRepo {

/// The table's declaration: every column, the built-in row 1, indexes on the item name and the date.
const TableDef& table();

/// Inserts an entry with the audit stamps of the logged-in user; its key becomes the new one, which is
/// returned.
qint64 insert(AccountRow& row);

/// Saves the entry of row.account_code: date, category, item, amount and remark, with new edit stamps
/// (the insert stamps stay). Returns the number of rows changed (0 when the key is gone).
int update(AccountRow& row);

/// Deletes the entry of a key. Returns the number of rows deleted.
int remove(qint64 accountCode);

/// Every column of an entry; nullopt when there is none.
std::optional<AccountRow> byKey(qint64 accountCode);

/// The number of entries above the built-in row whose item name equals the text as a whole (letter
/// case not significant, blanks significant). The cash book has no business place: every entry counts.
qint32 itemNameCount(const QString& itemName);

/// The conditions of the cash book's list.
struct ListFilter {
    /// Leave the date period out (기간무시).
    bool ignorePeriod = false;
    /// The period "yyyy-mm-dd", both ends included, compared as texts.
    QString dateFrom;
    QString dateTo;
    /// The category and the item the entries must have exactly; none: every one.
    std::optional<QString> category;
    std::optional<QString> item;
};

/// The entries above the built-in row that meet the filter, ordered by date, then key, handed one by
/// one to each, without their audit stamps. Returns the number of entries.
int list(const ListFilter& filter, const std::function<void(const AccountRow&)>& each);

/// The two texts of an entry that the picker offers.
enum class PickKind {
    Category,  ///< `account_check` (구분)
    Item,      ///< `account_name` (항목)
};

/// The distinct values of a kind in use above the built-in row, sorted (the empty value included when
/// an entry has one).
QStringList distinctValues(PickKind kind);

/// The distinct values of a kind that contain the text as typed ("%" and "_" are plain characters; an
/// empty text gives every value), sorted.
QStringList valuesContaining(PickKind kind, const QString& text);

}  // namespace AccountRepo
