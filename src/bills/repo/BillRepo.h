#pragma once
#include <QString>
#include <functional>
#include <optional>

#include "bills/rows/BillListRow.h"
#include "bills/rows/BillRow.h"
#include "db/TableDef.h"

/// The bills `bill_master` (and the older voucher lines `bill_detail`, which only delete checks count):
/// their declarations and the statements on them. Failures throw AppError and show nothing (the
/// repository convention of db/modMDB_Func.h).
namespace BillRepo {

/// `bill_master`: every column, the built-in row 1 and the index of the bill numbers, which serves the
/// day's number series and the list's period.
const TableDef& table();
/// `bill_detail`, an older table of voucher lines that no window writes.
const TableDef& detailTable();

/// Every column of a bill; nullopt when there is none.
std::optional<BillRow> byKey(qint64 billKey);

/// The prefix of today's number series: the database's current date as "yyyymmdd". A bill number is
/// the prefix of its day followed by "01" to "99".
QString serialPrefix();

/// How a write of a bill's header ended.
enum class HeaderWrite {
    Written,
    /// Another bill holds the number: nothing was written.
    Duplicate,
    /// The day's series is used up ("99" taken): nothing was written.
    Exhausted,
    /// The statement changed no row (the bill is gone): nothing was written.
    NoRow,
};

/// Writes a bill's header in one write transaction, so that no other PC draws or takes the same number
/// in between: with drawSerial the next number of the database's day is drawn into row.billm_serial;
/// otherwise the number the row holds is refused when another bill (any but row.billm_code) holds it.
/// Then a new bill (isNew) is inserted with `office_code`, the four location codes, the number and both
/// audit stamps (the copy kind, dates and remarks keep their defaults) and row.billm_code becomes its
/// key; an existing bill gets every column but its business place and insert stamps. Throws AppError when
/// the database refuses (nothing written).
HeaderWrite writeHeader(BillRow& row, bool isNew, bool drawSerial);

/// The bill list's filters. Each name filter keeps the bills whose name contains its text literally
/// (no wildcard characters; an empty text matches every name).
struct ListFilter {
    qint64 officeCode = 1;
    /// The period of bill numbers: from "yyyymmdd00" of dateFrom to "yyyymmdd99" of dateTo (dates
    /// "yyyy-mm-dd"); not applied when ignorePeriod is set.
    QString dateFrom;
    QString dateTo;
    bool ignorePeriod = false;
    QString outSiteName;
    QString outClientName;
    QString inSiteName;
    QString inClientName;
};

/// The bills of a business place (row 1 left out) whose four location rows all exist and that pass the
/// filter, in key order, handed one at a time to each. Returns the number of bills.
int list(const ListFilter& filter, const std::function<void(const BillListRow&)>& each);
/// The statement of the list without its order (list reads it in key order, in steps), with its values: for
/// the benchmark.
BoundStatement listStatement(const ListFilter& filter);

/// One bill as the list shows it after a save, whatever the filters: the names as stored (the built-in
/// rows' "없음" included; empty when a row is missing); nullopt when the bill is gone.
std::optional<BillListRow> listRow(qint64 billKey);

/// Deletes a new bill that was closed as it was made: only while its row still holds what it was made
/// with (asMade's locations, number, dates, remarks and copy kind) and no movement and no movement log
/// row names its key, checked and deleted by one statement in one write transaction. Returns 1, or 0
/// when the bill was changed, ever had items or is gone (nothing deleted). Throws AppError when the
/// database refuses (nothing deleted). Row 1 is never deleted.
int removeAsMade(const BillRow& asMade);

/// Deletes a bill with all its items (every `product_move` row of its key, whatever their number) in
/// one write transaction: both or neither. Their log rows stay. Returns the number of bill rows
/// deleted (0: the bill was gone, nothing deleted). Throws AppError when the database refuses (nothing
/// deleted). Row 1 is never deleted.
int removeWithItems(qint64 billKey);

}  // namespace BillRepo
