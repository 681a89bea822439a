/*
 * Stores bill headers in bill_master, numbers them and lists them with the names of their sites
 * and clients. Saving runs in one transaction that draws or checks the number, then inserts or
 * updates, and hands the result back only after the commit. The list and the single row after a
 * save share one column list and one reader, which depend on the same column order. Row 1 means no
 * bill, so the list leaves it out and the deletions refuse it.
 */
#include "bills/repo/BillRepo.h"

#include "db/DBTransaction.h"
#include "db/RowTable.h"
#include "db/SteppedRead.h"
#include "db/TextMatch.h"

namespace {

using Field = RowTable<BillRow>::Field;

// Declares a reference to another table's key, with 1 as its default instead of null. The list's
// inner joins need a matching row for each such reference.
Field reference(const char* name, qint64 BillRow::*member)
{
    return {IntegerColumn(QString::fromLatin1(name), 1), member};
}

// The default is SQL text, not a plain value, so a literal must bring its own quotes, as '(전체)'
// does below.
Field text(const char* name, QString BillRow::*member, const QString& defaultSql = QStringLiteral("''"))
{
    return {TextColumn(QString::fromLatin1(name), defaultSql), member};
}

ColumnDef insertOnly(ColumnDef column)
{
    column.insertOnly = true;
    return column;
}

const RowTable<BillRow>& bills()
{
    static const RowTable<BillRow> table{
        TableDef{QStringLiteral("bill_master"),
                 QStringLiteral("billm_"),
                 0,
                 {},
                 // The day's number series and the list's period are ranges of bill numbers.
                 {IndexDef{QStringLiteral("bill_master_serial"), {QStringLiteral("billm_serial")}, false, QString()}},
                 // Row 1 stands for no bill: the bill of every movement that belongs to none.
                 {BuiltInRow{{{QStringLiteral("billm_code"), QStringLiteral("1")},
                              {QStringLiteral("office_code"), QStringLiteral("1")},
                              {QStringLiteral("billm_insemp"), QStringLiteral("1")},
                              {QStringLiteral("billm_insdate"), QStringLiteral("now()")},
                              {QStringLiteral("billm_editemp"), QStringLiteral("1")},
                              {QStringLiteral("billm_editdate"), QStringLiteral("now()")}}}}},
        {{KeyColumn(QStringLiteral("billm_code")), &BillRow::billm_code},
         {insertOnly(IntegerColumn(QStringLiteral("office_code"), 1)), &BillRow::office_code},
         reference("billm_out_site_code", &BillRow::billm_out_site_code),
         reference("billm_out_client_code", &BillRow::billm_out_client_code),
         text("billm_out_date", &BillRow::billm_out_date),
         text("billm_serial", &BillRow::billm_serial),
         reference("billm_in_site_code", &BillRow::billm_in_site_code),
         reference("billm_in_client_code", &BillRow::billm_in_client_code),
         text("billm_in_date", &BillRow::billm_in_date),
         text("billm_out_date2", &BillRow::billm_out_date2),
         text("billm_bigo", &BillRow::billm_bigo),
         text("billm_check", &BillRow::billm_check, QStringLiteral("'(전체)'"))},
        &BillRow::audit};
    return table;
}

TableDef billDetail()
{
    std::vector<ColumnDef> columns{IntegerColumn(QStringLiteral("preal_code"), 0)};
    for (const ColumnDef& c : AuditColumns(QStringLiteral("billd_")))
        columns.push_back(c);
    return TableDef{QStringLiteral("bill_detail"), QStringLiteral("billd_"), 0, std::move(columns), {}, {}};
}

// Eight digits of the day and two of the sequence. It is a text because it is joined into the SQL,
// not bound.
const QString kSerialLength = QStringLiteral("10");

/// The next number of the day's series; nullopt when "99" is taken. Numbers of another form that begin
/// with the prefix (typed by hand) do not count.
std::optional<QString> nextSerial(const QString& prefix)
{
    // For the prefix 20240305 the range is 2024030500 to 2024030599. With no number in it MAX
    // gives null, which reads as an empty text.
    const QString greatest =
        DBGetValue(QStringLiteral("SELECT MAX(billm_serial) FROM bill_master WHERE billm_serial BETWEEN ? AND ?"
                                  " AND length(billm_serial) = ")
                       + kSerialLength,
                   {prefix + QStringLiteral("00"), prefix + QStringLiteral("99")})
            .toString();
    int sequence = 0;
    if (!greatest.isEmpty()) {
        // A number of the range whose last two characters are no digits ("2024030501x" is longer; "20240305 9"
        // sorts below "00") cannot occur: the range holds only "00" to "99".
        sequence = greatest.right(2).toInt();
    }
    if (sequence >= 99)
        return std::nullopt;
    // If the greatest is 2024030507, its last two digits give 7 and the result is 2024030508; a
    // day without numbers starts at 01. Gaps below the greatest are not filled, but a greatest
    // number that was deleted is given out again.
    return prefix + QStringLiteral("%1").arg(sequence + 1, 2, 10, QLatin1Char('0'));
}

// A bill being updated passes its own key, so that keeping its number does not count as a
// duplicate; a new one passes 0.
bool serialTaken(const QString& serial, qint64 exceptKey)
{
    return DBGetCount(QStringLiteral("bill_master"), QStringLiteral("billm_serial = ? AND billm_code <> ?"), {serial, exceptKey})
           > 0;
}

/// The bill columns and the four names, of the list's query and of the row after a save.
const QString kListColumns = QStringLiteral(
    "SELECT b.billm_code, b.office_code, b.billm_out_site_code, b.billm_out_client_code, b.billm_out_date, b.billm_serial,"
    " b.billm_in_site_code, b.billm_in_client_code, b.billm_in_date, b.billm_out_date2, b.billm_bigo, b.billm_check,"
    " os.site_name AS site_out_name, ins.site_name AS site_in_name, oc.client_name AS client_out_name,"
    " inc.client_name AS client_in_name FROM bill_master AS b");

// Positions follow kListColumns, where both site names come before both client names. A change of
// order there must be made here and in the positions that list() passes.
BillListRow readListRow(const QueryRow& r)
{
    BillListRow row;
    BillRow& b = row.bill;
    b.billm_code = r.fieldInteger(0);
    b.office_code = r.fieldInteger(1);
    b.billm_out_site_code = r.fieldInteger(2);
    b.billm_out_client_code = r.fieldInteger(3);
    b.billm_out_date = r.fieldText(4);
    b.billm_serial = r.fieldText(5);
    b.billm_in_site_code = r.fieldInteger(6);
    b.billm_in_client_code = r.fieldInteger(7);
    b.billm_in_date = r.fieldText(8);
    b.billm_out_date2 = r.fieldText(9);
    b.billm_bigo = r.fieldText(10);
    b.billm_check = r.fieldText(11);
    row.out_site_name = r.fieldText(12);
    row.in_site_name = r.fieldText(13);
    row.out_client_name = r.fieldText(14);
    row.in_client_name = r.fieldText(15);
    return row;
}

QString compactDate(const QString& date)
{
    return QString(date).remove(QLatin1Char('-'));
}

}  // namespace

namespace BillRepo {

const TableDef& table()
{
    return bills().table();
}

const TableDef& detailTable()
{
    static const TableDef table = billDetail();
    return table;
}

std::optional<BillRow> byKey(qint64 billKey)
{
    return bills().byKey(billKey);
}

QString serialPrefix()
{
    return compactDate(GetDBNow().left(10));
}

// isNew chooses between insert and update; drawSerial, independently of it, chooses a newly drawn
// number over the one in the row.
HeaderWrite writeHeader(BillRow& row, bool isNew, bool drawSerial)
{
    // Changes gather in a copy, so the caller's row stays as it was when the number is refused,
    // the bill is gone or a statement throws.
    BillRow written = row;
    DBTransaction transaction;
    if (drawSerial) {
        const std::optional<QString> serial = nextSerial(serialPrefix());
        if (!serial)
            return HeaderWrite::Exhausted;
        written.billm_serial = *serial;
    } else if (serialTaken(written.billm_serial, isNew ? 0 : written.billm_code)) {
        return HeaderWrite::Duplicate;
    }
    if (isNew) {
        // The copy kind, the dates and the remarks are not part of a new bill's insert: they keep the
        // table's defaults until the first update.
        BillRow fresh;
        fresh.office_code = written.office_code;
        fresh.billm_out_site_code = written.billm_out_site_code;
        fresh.billm_out_client_code = written.billm_out_client_code;
        fresh.billm_in_site_code = written.billm_in_site_code;
        fresh.billm_in_client_code = written.billm_in_client_code;
        fresh.billm_serial = written.billm_serial;
        bills().insert(fresh);
        // The insert worked on fresh, so the key and stamps are carried over for later updates of
        // this bill. The caller's dates and remarks stay in written although this insert has not
        // stored them.
        written.billm_code = fresh.billm_code;
        written.audit = fresh.audit;
        written.billm_check = fresh.billm_check;
    } else if (bills().update(written) <= 0) {
        return HeaderWrite::NoRow;
    }
    // The commit comes before the assignment: if it throws, the caller does not receive a key that
    // was not stored.
    transaction.commit();
    row = written;
    return HeaderWrite::Written;
}

// Placeholders are positional, so each condition adds its value together with its text: the office
// first, then the names in array order, then the period.
BoundStatement listStatement(const ListFilter& filter)
{
    QString sql = kListColumns
                  + QStringLiteral(" INNER JOIN site AS os ON os.site_code = b.billm_out_site_code"
                                   " INNER JOIN site AS ins ON ins.site_code = b.billm_in_site_code"
                                   " INNER JOIN client AS oc ON oc.client_code = b.billm_out_client_code"
                                   " INNER JOIN client AS inc ON inc.client_code = b.billm_in_client_code"
                                   " WHERE b.billm_code > 1 AND b.office_code = ?");
    QVariantList values{filter.officeCode};
    const std::pair<const char*, const QString*> names[] = {{"oc.client_name", &filter.outClientName},
                                                            {"inc.client_name", &filter.inClientName},
                                                            {"os.site_name", &filter.outSiteName},
                                                            {"ins.site_name", &filter.inSiteName}};
    for (const auto& [column, text] : names) {
        // An empty filter restricts nothing, and leaves no term for the engine to evaluate per row.
        if (text->isEmpty())
            continue;
        sql += QStringLiteral(" AND ") + textmatch::ContainsLiteral(QString::fromLatin1(column));
        values.append(*text);
    }
    if (!filter.ignorePeriod) {
        sql += QStringLiteral(" AND b.billm_serial BETWEEN ? AND ?");
        // Bill numbers begin with the day, so a range of texts selects the days: 2024-03-05 to
        // 2024-03-07 becomes 2024030500 to 2024030799. The period thus follows the bill number,
        // not billm_out_date.
        values << compactDate(filter.dateFrom) + QStringLiteral("00") << compactDate(filter.dateTo) + QStringLiteral("99");
    }
    return {sql, values};
}

int list(const ListFilter& filter, const std::function<void(const BillListRow&)>& each)
{
    // A long list is read in statements of a moment each (db/SteppedRead.h): a period through the number index in
    // its order, then put in key order; else in key order. A bill another PC renumbered past the place read is
    // listed once, as it stands after.
    const BoundStatement statement = listStatement(filter);
    std::vector<BillListRow> rows;
    // 5 and 0 are the places of billm_serial and billm_code in kListColumns. Rows are collected
    // first, so each runs only after the reading is done.
    DBReadListInSteps({statement.sql, statement.values, filter.ignorePeriod ? QString() : QStringLiteral("b.billm_serial"), 5,
                       QStringLiteral("b.billm_code"), 0},
                      [&rows](const QueryRow& row) { rows.push_back(readListRow(row)); });
    // Reading in key order needs no such pass; reading by number can meet a renumbered bill twice.
    if (!filter.ignorePeriod)
        rows = DBEachKeyOnce(std::move(rows), [](const BillListRow& row) { return row.bill.billm_code; });
    for (const BillListRow& row : rows)
        each(row);
    return int(rows.size());
}

// Left joins give the bill even when a site or client row is missing, whereas the list's inner
// joins drop it. No filter applies either, so a saved bill comes back even if the list's
// conditions would leave it out.
std::optional<BillListRow> listRow(qint64 billKey)
{
    std::optional<BillListRow> found;
    DBQueryRows(kListColumns
                    + QStringLiteral(" LEFT JOIN site AS os ON os.site_code = b.billm_out_site_code"
                                     " LEFT JOIN site AS ins ON ins.site_code = b.billm_in_site_code"
                                     " LEFT JOIN client AS oc ON oc.client_code = b.billm_out_client_code"
                                     " LEFT JOIN client AS inc ON inc.client_code = b.billm_in_client_code"
                                     " WHERE b.billm_code = ?"),
                {billKey}, [&found](const QueryRow& row) { found = readListRow(row); });
    return found;
}

// Deletes a bill only while it still stands as the caller knows it: each compared column must be
// unchanged, and neither product_move nor product_move_log may name the bill. Otherwise no row
// matches and 0 comes back. The key is bound three times, once for the row itself and once for
// each NOT EXISTS.
int removeAsMade(const BillRow& asMade)
{
    if (asMade.billm_code <= 1)
        return 0;
    DBTransaction transaction;
    const int deleted = DBExecute(
        QStringLiteral("DELETE FROM bill_master WHERE billm_code = ? AND billm_out_site_code = ? AND billm_out_client_code = ?"
                       " AND billm_in_site_code = ? AND billm_in_client_code = ? AND billm_serial = ? AND billm_out_date = ?"
                       " AND billm_in_date = ? AND billm_out_date2 = ? AND billm_bigo = ? AND billm_check = ?"
                       " AND NOT EXISTS (SELECT 1 FROM product_move WHERE billm_code = ?)"
                       " AND NOT EXISTS (SELECT 1 FROM product_move_log WHERE billm_code = ?)"),
        {asMade.billm_code, asMade.billm_out_site_code, asMade.billm_out_client_code, asMade.billm_in_site_code,
         asMade.billm_in_client_code, asMade.billm_serial, asMade.billm_out_date, asMade.billm_in_date, asMade.billm_out_date2,
         asMade.billm_bigo, asMade.billm_check, asMade.billm_code, asMade.billm_code},
        DBExecOption::Raise | DBExecOption::NoMessage);
    transaction.commit();
    return deleted;
}

int removeWithItems(qint64 billKey)
{
    // Movements without a bill carry key 1; letting it through would delete all of them.
    if (billKey <= 1)
        return 0;
    DBTransaction transaction;
    DBExecute(QStringLiteral("DELETE FROM product_move WHERE billm_code = ?"), {billKey},
              DBExecOption::Raise | DBExecOption::NoMessage);
    const int deleted = bills().remove(billKey);
    // When the bill row is already gone, leaving here without a commit keeps the deletion of its
    // items from being committed alone.
    if (deleted <= 0)
        return 0;
    transaction.commit();
    return deleted;
}

}  // namespace BillRepo
