/*
 * Holds the ledger's declaration in one RowTable, which pairs each column with a member of
 * MovementRow and carries out the reads and writes of single rows. The stock questions are passed
 * on to StockBalanceRepo, while the remaining queries are written out here. Clearing the movements
 * of whole goods classes takes two calls: movedProductsOfClasses lists the product codes in order,
 * and removeMovesOfProducts relies on that order and on being given the same kept kind.
 */
#include "movements/repo/MovementRepo.h"

#include "db/DBTransaction.h"
#include "db/RowTable.h"
#include "movements/repo/StockBalanceRepo.h"
#include "movements/rows/MovementKind.h"

namespace {

using Field = RowTable<MovementRow>::Field;

// The compiler checks that the member is a text, not that it belongs to the named column: two text
// columns with their members swapped would still build and would store each value under the
// other's name.
Field text(const char* name, QString MovementRow::*member)
{
    return {TextColumn(QString::fromLatin1(name)), member};
}

Field number(const char* name, double MovementRow::*member)
{
    return {DoubleColumn(QString::fromLatin1(name)), member};
}

/// A reference to a key; 1 is the built-in row that stands for none.
Field reference(const char* name, qint64 MovementRow::*member)
{
    return {IntegerColumn(QString::fromLatin1(name), 1), member};
}

// None of the ledger's indexes is unique, since many movements may share a product, a place and a
// date.
IndexDef index(const char* name, QStringList terms)
{
    return IndexDef{QString::fromLatin1(name), std::move(terms), false, QString()};
}

// Built on the first call and reused afterwards, so the reference that table() hands out stays
// valid from call to call.
const RowTable<MovementRow>& movements()
{
    // The column list inside the TableDef is left empty because the columns come from the field
    // list after it, each with its member. The audit stamps are not in that list: they are tied to
    // the row through MovementRow::audit. The column names in the indexes and in the built-in row
    // are plain texts, so renaming a field means changing them there too.
    static const RowTable<MovementRow> table{
        TableDef{
            QStringLiteral("product_move"),
            QStringLiteral("pmove_"),
            0,
            {},
            // The stock of a product at a location, and the stock matrix over all products and
            // locations, read these two alone: each holds every column those statements read, so
            // a seek (or a walk in the order of the matrix's grouping) never visits the table.
            {index("product_move_in_stock",
                   {QStringLiteral("prod_code"), QStringLiteral("pmove_in_site"), QStringLiteral("pmove_in_client"),
                    QStringLiteral("pmove_check"), QStringLiteral("pmove_date_in"), QStringLiteral("pmove_in_count"),
                    QStringLiteral("pmove_in_quality"), QStringLiteral("pmove_out_count"), QStringLiteral("pmove_out_quality")}),
             index("product_move_out_stock",
                   {QStringLiteral("prod_code"), QStringLiteral("pmove_out_site"), QStringLiteral("pmove_out_client"),
                    QStringLiteral("pmove_check"), QStringLiteral("pmove_date_in"), QStringLiteral("pmove_out_count"),
                    QStringLiteral("pmove_out_quality")}),
             index("product_move_date_in", {QStringLiteral("pmove_date_in")}),
             // The moves into and out of one location by kind and date, whatever the goods: the usage-fee
             // settlement of a location reads these. Each also holds the goods, the other location and
             // the counts, so that the in/out summary of a location (a depot holds a good part of the
             // ledger) reads its moves from the index alone.
             index("product_move_at_in",
                   {QStringLiteral("pmove_in_site"), QStringLiteral("pmove_in_client"), QStringLiteral("pmove_check"),
                    QStringLiteral("pmove_date_in"), QStringLiteral("prod_code"), QStringLiteral("pmove_out_site"),
                    QStringLiteral("pmove_out_client"), QStringLiteral("pmove_in_count"), QStringLiteral("pmove_in_quality"),
                    QStringLiteral("pmove_out_count"), QStringLiteral("pmove_out_quality")}),
             index("product_move_at_out",
                   {QStringLiteral("pmove_out_site"), QStringLiteral("pmove_out_client"), QStringLiteral("pmove_check"),
                    QStringLiteral("pmove_date_in"), QStringLiteral("prod_code"), QStringLiteral("pmove_in_site"),
                    QStringLiteral("pmove_in_client"), QStringLiteral("pmove_in_count"), QStringLiteral("pmove_in_quality"),
                    QStringLiteral("pmove_out_count"), QStringLiteral("pmove_out_quality")})},
            // Row 1 stands for no movement: no real product, no real place on either side.
            {BuiltInRow{{{QStringLiteral("pmove_code"), QStringLiteral("1")},
                         {QStringLiteral("billm_code"), QStringLiteral("1")},
                         {QStringLiteral("pmove_out_site"), QStringLiteral("1")},
                         {QStringLiteral("pmove_out_client"), QStringLiteral("1")},
                         {QStringLiteral("pmove_in_site"), QStringLiteral("1")},
                         {QStringLiteral("pmove_in_client"), QStringLiteral("1")},
                         {QStringLiteral("prod_code"), QStringLiteral("1")},
                         {QStringLiteral("pmove_insemp"), QStringLiteral("1")},
                         {QStringLiteral("pmove_insdate"), QStringLiteral("now()")},
                         {QStringLiteral("pmove_editemp"), QStringLiteral("1")},
                         {QStringLiteral("pmove_editdate"), QStringLiteral("now()")}}}}},
        {{KeyColumn(QStringLiteral("pmove_code")), &MovementRow::pmove_code},
         text("pmove_check", &MovementRow::pmove_check),
         reference("billm_code", &MovementRow::billm_code),
         reference("pmove_out_site", &MovementRow::pmove_out_site),
         reference("pmove_out_client", &MovementRow::pmove_out_client),
         reference("pmove_in_site", &MovementRow::pmove_in_site),
         reference("pmove_in_client", &MovementRow::pmove_in_client),
         reference("prod_code", &MovementRow::prod_code),
         number("pmove_out_count", &MovementRow::pmove_out_count),
         number("pmove_out_quality", &MovementRow::pmove_out_quality),
         number("pmove_in_count", &MovementRow::pmove_in_count),
         number("pmove_in_quality", &MovementRow::pmove_in_quality),
         number("pmove_price_in", &MovementRow::pmove_price_in),
         number("pmove_price_out", &MovementRow::pmove_price_out),
         number("pmove_price_day", &MovementRow::pmove_price_day),
         number("pmove_price_month", &MovementRow::pmove_price_month),
         text("pmove_price_md", &MovementRow::pmove_price_md),
         text("pmove_date_access", &MovementRow::pmove_date_access),
         text("pmove_date_in", &MovementRow::pmove_date_in),
         text("pmove_date_end", &MovementRow::pmove_date_end),
         text("pmove_bigo", &MovementRow::pmove_bigo)},
        &MovementRow::audit};
    return table;
}

}  // namespace

namespace MovementRepo {

// MoveLogRepo derives its own table and copy statements from these columns, so a change to them
// changes the log as well.
const TableDef& table()
{
    return movements().table();
}

std::optional<MovementRow> byKey(qint64 pmoveCode)
{
    return movements().byKey(pmoveCode);
}

qint64 insert(MovementRow& row)
{
    return movements().insert(row);
}

// Takes the row as const and returns the statement with its values, so unlike insert it hands no
// new key back to the row.
BoundStatement insertStatement(const MovementRow& row)
{
    return movements().insertStatement(row);
}

int update(MovementRow& row)
{
    return movements().update(row);
}

int remove(qint64 pmoveCode)
{
    return movements().remove(pmoveCode);
}

BoundStatement stockAtStatement(StockLocation at, qint64 prodCode)
{
    return StockBalanceRepo::atStatement(at, prodCode);
}

// The sums come from StockBalanceRepo, whose table is registered after the ledger because its
// triggers write the balance; nothing is added up here.
StockQty stockAt(StockLocation at, qint64 prodCode)
{
    const StockBalanceRepo::Balance balance = StockBalanceRepo::at(at, prodCode);
    return {balance.count, balance.grade};
}

// Both source codes must be 1: a purchase from site 1 but client 5 has a source and is not
// counted.
qint32 entriesFromNowhere(qint64 prodCode)
{
    return DBGetCount(QStringLiteral("product_move"),
                      QStringLiteral("prod_code = ? AND pmove_check IN (?, ?) AND pmove_out_site = 1 AND pmove_out_client = 1"),
                      {prodCode, MovementKind::kIn, MovementKind::kPurchase});
}

std::vector<qint64> movedProductsOfClasses(const QStringList& classNames, const QString& keptKind)
{
    // No class can match an empty list, so it is answered before an IN clause without placeholders
    // is built.
    if (classNames.isEmpty())
        return {};
    QVariantList values;
    for (const QString& name : classNames)
        values.append(name);
    // Bound last, because its question mark follows those of the class names.
    values.append(keptKind);
    Recordset rs;
    // IFNULL keeps movements without a kind in the result: NULL <> ? is not true in SQL, so they
    // would drop out. The order puts the entries of one product next to each other, which
    // removeMovesOfProducts needs.
    DBQuery(
        rs,
        QStringLiteral("SELECT prod.prod_code FROM product AS prod INNER JOIN product_move AS pm ON prod.prod_code = pm.prod_code"
                       " WHERE prod.prod_classname IN (")
            + DBPlaceholders(classNames.size()) + QStringLiteral(") AND IFNULL(pm.pmove_check, '') <> ? ORDER BY prod.prod_code"),
        values);
    std::vector<qint64> codes;
    codes.reserve(size_t(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext())
        codes.push_back(rs.field(0).toLongLong());
    CloseRecordset(rs);
    return codes;
}

bool removeMovesOfProducts(const std::vector<qint64>& rowProducts, const QString& keptKind, const std::function<void()>& rowDone)
{
    DBTransaction transaction;
    std::optional<qint64> previous;
    for (const qint64 code : rowProducts) {
        // Only a change of code triggers a delete, and the empty optional makes the first entry
        // count as a change. For 5, 5, 9 the deletes run for 5 and 9 while rowDone runs three
        // times. For 5, 9, 5 the last entry would delete again, find no row and make the whole
        // call return false.
        if (code != previous) {
            // The condition must stay the same as in movedProductsOfClasses. Without IFNULL, a
            // product whose listed movements all lack a kind would delete no row and end the call.
            // Returning here skips the commit, so the deletes already made for earlier products
            // are undone too.
            if (DBExecute(QStringLiteral("DELETE FROM product_move WHERE prod_code = ? AND IFNULL(pmove_check, '') <> ?"),
                          {code, keptKind}, DBExecOption::Raise | DBExecOption::NoMessage)
                <= 0)
                return false;
            previous = code;
        }
        // Runs before the commit, so entries already reported can still be undone by a later
        // product. The callback may be left empty.
        if (rowDone)
            rowDone();
    }
    // An empty list also arrives here and returns true with nothing deleted.
    transaction.commit();
    return true;
}

}  // namespace MovementRepo
