/*
 * Reads and writes the repair records through one shared RowTable, which pairs the columns with
 * the members of RepairRow. Writes go straight to that table, while joined reads build their
 * SELECT from its column list, so both follow the same declaration. Every read passes through
 * readList, which turns a joined row into a RepairListRow; the callers differ only in the
 * statement they run and in whether a repair with a missing goods or firm row is kept.
 */
#include "bills/repo/RepairRepo.h"

#include "core/AppState.h"
#include "db/QueryRow.h"
#include "db/RowTable.h"
#include "db/SteppedRead.h"
#include "db/TextMatch.h"
#include "db/modMDB_Func.h"

namespace {

// Takes the column by value, so the flag is set on a copy that goes into the table declaration.
// The flag keeps the column out of updates: a repair stays with the business place it was inserted
// for.
ColumnDef insertOnly(ColumnDef column)
{
    column.insertOnly = true;
    return column;
}

const RowTable<RepairRow>& repairs()
{
    // Built on the first call and kept until the program ends, so the references that repairs()
    // and table() hand out stay valid.
    static const RowTable<RepairRow> table{
        TableDef{QStringLiteral("repair"),
                 QStringLiteral("repair_"),
                 0,
                 {},
                 {},
                 // Row 1 stands for no repair: of no goods, by no firm.
                 {BuiltInRow{{{QStringLiteral("repair_code"), QStringLiteral("1")},
                              {QStringLiteral("office_code"), QStringLiteral("1")},
                              {QStringLiteral("client_code"), QStringLiteral("1")},
                              {QStringLiteral("preal_code"), QStringLiteral("1")},
                              {QStringLiteral("repair_insemp"), QStringLiteral("1")},
                              {QStringLiteral("repair_insdate"), QStringLiteral("now()")},
                              {QStringLiteral("repair_editemp"), QStringLiteral("1")},
                              {QStringLiteral("repair_editdate"), QStringLiteral("now()")}}}}},
        {{KeyColumn(QStringLiteral("repair_code")), &RepairRow::repair_code},
         {insertOnly(IntegerColumn(QStringLiteral("office_code"), 1)), &RepairRow::office_code},
         {IntegerColumn(QStringLiteral("client_code"), 1), &RepairRow::client_code},
         {TextColumn(QStringLiteral("repair_empname")), &RepairRow::repair_empname},
         {IntegerColumn(QStringLiteral("preal_code"), 1), &RepairRow::preal_code},
         {TextColumn(QStringLiteral("repair_start_date")), &RepairRow::repair_start_date},
         {TextColumn(QStringLiteral("repair_end_date")), &RepairRow::repair_end_date},
         {DoubleColumn(QStringLiteral("repair_price")), &RepairRow::repair_price},
         {TextColumn(QStringLiteral("repair_check")), &RepairRow::repair_check},
         {TextColumn(QStringLiteral("repair_bigo")), &RepairRow::repair_bigo}},
        &RepairRow::audit};
    return table;
}

/// The repair columns, then the goods code and name and the firm's name, from `repair` r joined with
/// `product` p and `client` c (inner joins unless outer is set), then the tail.
QString listSql(bool outer, const QString& tail)
{
    // The prefix is needed because `repair` and `client` both have a client_code. The alias gives
    // each column its plain name back in the result.
    QStringList names;
    for (const ColumnDef& c : repairs().table().columns)
        names.append(QStringLiteral("r.") + c.name + QStringLiteral(" AS ") + c.name);
    // These aliases must match the names readList asks for.
    names << QStringLiteral("p.prod_prodcode AS prod_prodcode") << QStringLiteral("p.prod_name AS prod_name")
          << QStringLiteral("c.client_name AS client_name");
    // The outer form keeps a repair whose goods or firm row is gone; the inner form drops it.
    const QString join = outer ? QStringLiteral(" LEFT JOIN ") : QStringLiteral(" INNER JOIN ");
    return QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM repair AS r") + join
           + QStringLiteral("product AS p ON p.prod_code = r.preal_code") + join
           + QStringLiteral("client AS c ON c.client_code = r.client_code ") + tail;
}

/// The rows of the list's statement as `run` reads them (handing each to the reader it is given), each with its
/// goods and firm to `each`. Returns the number of rows.
int readList(const std::function<void(const RowTable<RepairRow>::RowReader&)>& run,
             const std::function<void(const RepairListRow&)>& each)
{
    int count = 0;
    // One object is refilled for every row, so a reader that keeps a row must copy it before
    // returning, as oneRow does.
    RepairListRow listed;
    repairs().forEachJoinedRow(run, {QStringLiteral("prod_prodcode"), QStringLiteral("prod_name"), QStringLiteral("client_name")},
                               [&](const RepairRow& repair, const QStringList& texts) {
                                   // The texts come in the order of the names requested above:
                                   // goods code, goods name, firm name.
                                   listed.repair = repair;
                                   listed.prod_prodcode = texts[0];
                                   listed.prod_name = texts[1];
                                   listed.client_name = texts[2];
                                   each(listed);
                                   ++count;
                               });
    return count;
}

// The key matches at most one row, and the result stays nullopt when the reader is never called.
// With outer false, that is also the case for a repair whose goods or firm row is missing.
std::optional<RepairListRow> oneRow(bool outer, qint64 repairCode)
{
    std::optional<RepairListRow> found;
    readList(
        [&](const RowTable<RepairRow>::RowReader& reader) {
            DBQueryRows(listSql(outer, QStringLiteral("WHERE r.repair_code = ?")), {repairCode}, reader);
        },
        [&found](const RepairListRow& row) { found = row; });
    return found;
}

}  // namespace

namespace RepairRepo {

const TableDef& table()
{
    return repairs().table();
}

qint64 insert(RepairRow& row)
{
    // Replaces whatever business place the caller's row held, in the caller's object too.
    row.office_code = g_nOfficeCode;
    return repairs().insert(row);
}

int update(RepairRow& row)
{
    return repairs().update(row);
}

int remove(qint64 repairCode)
{
    return repairs().remove(repairCode);
}

std::optional<RepairListRow> byKey(qint64 repairCode)
{
    // Outer joins, so a repair can still be read after its goods or firm row has gone.
    return oneRow(true, repairCode);
}

int list(const ListFilter& filter, const std::function<void(const RepairListRow&)>& each)
{
    // The key condition leaves out the built-in row 1. Each condition added below appends its
    // values at the same moment, because the placeholders are filled by position.
    QString where = QStringLiteral("WHERE r.repair_code > 1 AND r.office_code = ?");
    QVariantList values{filter.officeCode};
    if (!filter.ignorePeriod) {
        where += QStringLiteral(" AND r.repair_start_date BETWEEN ? AND ?");
        // Text order equals date order for "yyyy-mm-dd". A repair with an empty start date sorts
        // before every date, so a filled period leaves it out.
        values << filter.dateFrom << filter.dateTo;
    }
    if (filter.state == State::Finished) {
        where += QStringLiteral(" AND r.repair_check = ?");
        values << kFinished;
    } else if (filter.state == State::Open) {
        where += QStringLiteral(" AND r.repair_check <> ?");
        // Open means any mark other than the finished one, the empty text included. State::Any
        // reaches neither branch and adds no condition.
        values << kFinished;
    }
    if (!filter.goodsText.isEmpty()) {
        where += QStringLiteral(" AND ") + textmatch::ContainsLiteral(QStringLiteral("p.prod_name"));
        values << filter.goodsText;
    }
    // A long list is read in statements of a moment each (db/SteppedRead.h), in the order of the keys: each
    // repair once, as the statement that read it found it.
    return readList(
        [&](const RowTable<RepairRow>::RowReader& reader) {
            // The statement carries no ORDER BY of its own; the key column is passed separately
            // for the stepped read to order by.
            DBReadListInSteps({listSql(false, where), values, QString(), -1, QStringLiteral("r.repair_code"), 0}, reader);
        },
        each);
}

std::optional<RepairListRow> listRow(qint64 repairCode)
{
    // Inner joins as in list, so a repair the list would leave out gives nullopt here, although
    // byKey still finds it.
    return oneRow(false, repairCode);
}

}  // namespace RepairRepo
