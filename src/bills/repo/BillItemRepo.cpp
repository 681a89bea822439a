/*
 * Reads and deletes the product_move rows of a bill. Both readers extend one SELECT and fill a
 * BillItemRow by column position, while the deletions work on product_move alone and so also reach
 * rows whose goods row is missing.
 */
#include "bills/repo/BillItemRepo.h"

#include "db/modMDB_Func.h"
#include "movements/rows/MovementKind.h"

namespace {

// The text ends in its WHERE condition so that items() can append an ORDER BY and item() a further
// AND; the bill key is the first bound value in both.
const QString kItems = QStringLiteral(
    "SELECT pm.pmove_code, pm.prod_code, prod.prod_prodcode, prod.prod_name, prod.prod_stand, prod.prod_unit,"
    " pm.pmove_out_count, pm.pmove_out_quality, pm.pmove_in_count, pm.pmove_in_quality, pm.pmove_bigo"
    " FROM product_move AS pm INNER JOIN product AS prod ON prod.prod_code = pm.prod_code WHERE pm.billm_code = ?");

BillItemRow read(const QueryRow& r)
{
    // The numbers are positions in kItems, so a column moved there must move here too.
    BillItemRow row;
    row.pmove_code = r.fieldInteger(0);
    row.prod_code = r.fieldInteger(1);
    row.prod_prodcode = r.fieldText(2);
    row.prod_name = r.fieldText(3);
    row.prod_stand = r.fieldText(4);
    row.prod_unit = r.fieldText(5);
    row.pmove_out_count = r.fieldReal(6);
    row.pmove_out_quality = r.fieldReal(7);
    row.pmove_in_count = r.fieldReal(8);
    row.pmove_in_quality = r.fieldReal(9);
    row.pmove_bigo = r.fieldText(10);
    return row;
}

}  // namespace

namespace BillItemRepo {

int items(qint64 billKey, const std::function<void(const BillItemRow&)>& each)
{
    return DBQueryRows(kItems + QStringLiteral(" ORDER BY pm.pmove_code"), {billKey},
                       [&each](const QueryRow& row) { each(read(row)); });
}

std::optional<BillItemRow> item(qint64 billKey, qint64 pmoveCode)
{
    std::optional<BillItemRow> found;
    DBQueryRows(kItems + QStringLiteral(" AND pm.pmove_code = ?"), {billKey, pmoveCode},
                [&found](const QueryRow& row) { found = read(row); });
    return found;
}

int removeVoucherItems(qint64 billKey)
{
    // Bill 1 holds the movements that belong to no bill, so a key of 1 or less must not reach the
    // DELETE.
    if (billKey <= 1)
        return 0;
    return DBExecute(QStringLiteral("DELETE FROM product_move WHERE billm_code = ? AND pmove_check = ?"),
                     {billKey, MovementKind::kVoucher}, DBExecOption::Raise | DBExecOption::NoMessage);
}

int remove(qint64 pmoveCode)
{
    // Neither bill nor kind is compared here: the item's key alone decides.
    return DBExecute(QStringLiteral("DELETE FROM product_move WHERE pmove_code = ?"), {pmoveCode},
                     DBExecOption::Raise | DBExecOption::NoMessage);
}

}  // namespace BillItemRepo
