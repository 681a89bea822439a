/*
 * Builds the SQL that keeps `product_stock` level with `product_move`, and reads, checks and
 * rebuilds that table. Contribution writes the stock rule as SQL text: prefixed with "NEW." or
 * "OLD." it forms the trigger bodies, and without a prefix it forms the ledger sums behind the
 * first fill, the check and the rebuild. The triggers apply each write as a delta through an
 * upsert, while the ledger sums start from nothing, and differences compares the two results.
 * recountStatement states the same rule a second time with bound values, so a change to the rule
 * has to be made in both places.
 */
#include "movements/repo/StockBalanceRepo.h"

#include <QStringList>

#include "db/DBTransaction.h"
#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"
#include "movements/rows/MovementKind.h"

namespace {

using namespace MovementKind;

// Doubles each single quote inside the text, so that O'Neil becomes 'O''Neil'. The kinds must be
// literals here because the body of an SQLite trigger cannot hold bound parameters.
QString quoted(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// Renders the right side of an IN test, each name quoted: two names a and b give ('a', 'b').
QString kinds(std::initializer_list<QString> names)
{
    QStringList list;
    for (const QString& name : names)
        list.append(quoted(name));
    return QStringLiteral("(") + list.join(QStringLiteral(", ")) + QLatin1Char(')');
}

/// What one movement adds to the stock of its destination and of its source, written over the columns
/// of a row source: "NEW." or "OLD." in a trigger, nothing in a statement over the ledger. The rule is
/// the stock rule's: arrivals of "입고", "매입" and "전표" at the destination (a voucher item counts
/// its arriving quantities at the voucher depot, the quantities that left its source anywhere else),
/// less what leaves the source by "출고", "매출" and "전표".
struct Contribution {
    // The prefix carries its own dot, since column() puts it directly before the name.
    QString row;

    QString column(const char* name) const { return row + QString::fromLatin1(name); }
    // An absent quantity counts as 0; a NULL added to a kept sum would turn the whole sum into
    // NULL.
    QString value(const char* name) const { return QStringLiteral("IFNULL(") + column(name) + QStringLiteral(", 0)"); }

    // True for a voucher whose destination differs from the voucher depot in site, in client or in
    // both. With an absent destination the test yields NULL and CASE takes its ELSE, but arrives()
    // already leaves such rows out.
    QString voucherElsewhere() const
    {
        return column("pmove_check") + QStringLiteral(" = ") + quoted(kVoucher) + QStringLiteral(" AND NOT (")
               + column("pmove_in_site") + QStringLiteral(" = ") + QString::number(kVoucherDepot.site()) + QStringLiteral(" AND ")
               + column("pmove_in_client") + QStringLiteral(" = ") + QString::number(kVoucherDepot.client()) + QLatin1Char(')');
    }
    // A voucher with 5 leaving and 4 arriving adds 4 at the voucher depot but 5 at any other
    // destination. The other arriving kinds take the ELSE, so they add their arriving quantity
    // wherever they go.
    QString arrivingCount() const
    {
        return QStringLiteral("CASE WHEN ") + voucherElsewhere() + QStringLiteral(" THEN ") + value("pmove_out_count")
               + QStringLiteral(" ELSE ") + value("pmove_in_count") + QStringLiteral(" END");
    }
    QString arrivingGrade() const
    {
        return QStringLiteral("CASE WHEN ") + voucherElsewhere() + QStringLiteral(" THEN ") + value("pmove_out_quality")
               + QStringLiteral(" ELSE ") + value("pmove_in_quality") + QStringLiteral(" END");
    }
    // The sign is part of the expression, so callers add arrivals and departures alike and never
    // subtract a departure themselves.
    QString leavingCount() const { return QStringLiteral("0 - ") + value("pmove_out_count"); }
    QString leavingGrade() const { return QStringLiteral("0 - ") + value("pmove_out_quality"); }

    // A side counts only when product, site and client are all known. The key columns of the
    // balance are declared not null, so without this test a movement lacking one side would fail
    // in the trigger and take its own write down with it.
    QString placed(const char* site, const char* client) const
    {
        return column("prod_code") + QStringLiteral(" IS NOT NULL AND ") + column(site) + QStringLiteral(" IS NOT NULL AND ")
               + column(client) + QStringLiteral(" IS NOT NULL");
    }
    // The voucher kind stands both here and in leaves(), so one voucher can change two places. A
    // kind in neither list changes no stock.
    QString arrives() const
    {
        return column("pmove_check") + QStringLiteral(" IN ") + kinds({kIn, kPurchase, kVoucher}) + QStringLiteral(" AND ")
               + placed("pmove_in_site", "pmove_in_client");
    }
    QString leaves() const
    {
        return column("pmove_check") + QStringLiteral(" IN ") + kinds({kOut, kSale, kVoucher}) + QStringLiteral(" AND ")
               + placed("pmove_out_site", "pmove_out_client");
    }
};

// The order is positional: the SELECT in upsert and the one in ledgerSums must deliver their
// values in this same sequence.
const QString kColumns = QStringLiteral("prod_code, pstock_site, pstock_client, pstock_count, pstock_grade");

/// Adds (or, negated, takes back) what the row of a trigger brings to one side.
QString upsert(const Contribution& r, bool arriving, bool negated)
{
    QString count = arriving ? r.arrivingCount() : r.leavingCount();
    QString grade = arriving ? r.arrivingGrade() : r.leavingGrade();
    // The parentheses matter because a departure is already written as "0 - x": taking back 5
    // gives 0 - (0 - 5) = 5, whereas 0 - 0 - 5 would give -5.
    if (negated) {
        count = QStringLiteral("0 - (") + count + QLatin1Char(')');
        grade = QStringLiteral("0 - (") + grade + QLatin1Char(')');
    }
    const char* site = arriving ? "pmove_in_site" : "pmove_out_site";
    const char* client = arriving ? "pmove_in_client" : "pmove_out_client";
    // The SELECT has no FROM, so it yields one row when the side counts and none otherwise. A
    // first movement at a place inserts its row; later ones meet the unique index and are added to
    // it: a kept 10 and a departure of 3 (excluded is -3) leave 7.
    return QStringLiteral("INSERT INTO product_stock (") + kColumns + QStringLiteral(") SELECT ") + r.column("prod_code")
           + QStringLiteral(", ") + r.column(site) + QStringLiteral(", ") + r.column(client) + QStringLiteral(", ") + count
           + QStringLiteral(", ") + grade + QStringLiteral(" WHERE ") + (arriving ? r.arrives() : r.leaves())
           + QStringLiteral(" ON CONFLICT (prod_code, pstock_site, pstock_client) DO UPDATE SET"
                            " pstock_count = pstock_count + excluded.pstock_count,"
                            " pstock_grade = pstock_grade + excluded.pstock_grade;");
}

// Handles both sides of one movement, each guarded by its own condition. When source and
// destination are the same place, the second upsert simply adds to the row the first one touched.
// The leading spaces let the text follow BEGIN or another pair directly.
QString adds(const Contribution& r, bool negated)
{
    return QLatin1Char(' ') + upsert(r, true, negated) + QLatin1Char(' ') + upsert(r, false, negated);
}

/// The columns whose change moves stock; an update that changes none of them leaves the balance.
const QStringList kStockColumns{QStringLiteral("prod_code"),       QStringLiteral("pmove_check"),
                                QStringLiteral("pmove_in_site"),   QStringLiteral("pmove_in_client"),
                                QStringLiteral("pmove_out_site"),  QStringLiteral("pmove_out_client"),
                                QStringLiteral("pmove_in_count"),  QStringLiteral("pmove_in_quality"),
                                QStringLiteral("pmove_out_count"), QStringLiteral("pmove_out_quality")};

// An update is handled as a removal of the old row followed by an addition of the new one, so a
// changed product, kind or place needs no case of its own. Raising a count from 5 to 8 at one
// place applies -5 and then +8, a net 3.
std::vector<TriggerDef> triggers()
{
    const Contribution added{QStringLiteral("NEW.")};
    const Contribution removed{QStringLiteral("OLD.")};
    // UPDATE OF fires when a column is merely named in the SET list, even if its value stays the
    // same, so WHEN compares the values too. IS NOT treats NULL as a comparable value; with <> a
    // change from or to NULL would go unnoticed.
    QStringList changed;
    for (const QString& name : kStockColumns)
        changed.append(QStringLiteral("OLD.") + name + QStringLiteral(" IS NOT NEW.") + name);
    return {
        {QStringLiteral("product_move_stock_insert"),
         QStringLiteral("CREATE TRIGGER product_move_stock_insert AFTER INSERT ON product_move BEGIN") + adds(added, false)
             + QStringLiteral(" END")},
        {QStringLiteral("product_move_stock_delete"),
         QStringLiteral("CREATE TRIGGER product_move_stock_delete AFTER DELETE ON product_move BEGIN") + adds(removed, true)
             + QStringLiteral(" END")},
        {QStringLiteral("product_move_stock_update"),
         QStringLiteral("CREATE TRIGGER product_move_stock_update AFTER UPDATE OF ") + kStockColumns.join(QStringLiteral(", "))
             + QStringLiteral(" ON product_move WHEN ") + changed.join(QStringLiteral(" OR ")) + QStringLiteral(" BEGIN")
             + adds(removed, true) + adds(added, false) + QStringLiteral(" END")},
    };
}

/// Every movement's contribution to each of its sides, one row per side: product, place, count, grade;
/// each side's movements also meeting `condition` (empty for all).
QString ledgerSides(const QString& condition)
{
    const Contribution r{QString()};
    // UNION ALL keeps equal rows: two identical movements of 5 must add up to 10, and UNION would
    // merge them into one. The condition is appended after an existing WHERE on both sides, so it
    // has to begin with " AND " and its values are bound twice.
    return QStringLiteral("SELECT prod_code, pmove_in_site AS site, pmove_in_client AS client, ") + r.arrivingCount()
           + QStringLiteral(" AS c, ") + r.arrivingGrade() + QStringLiteral(" AS g FROM product_move WHERE ") + r.arrives()
           + condition + QStringLiteral(" UNION ALL SELECT prod_code, pmove_out_site, pmove_out_client, ") + r.leavingCount()
           + QStringLiteral(", ") + r.leavingGrade() + QStringLiteral(" FROM product_move WHERE ") + r.leaves() + condition;
}

/// The ledger summed by product and place; with `condition`, of the movements that meet it.
QString ledgerSums(const QString& condition = {})
{
    // TOTAL returns a floating-point number and never NULL. Movements that cancel out still form a
    // group, so a place that sums to 0 gets a row here just as it does from the triggers.
    return QStringLiteral("SELECT prod_code, site, client, TOTAL(c) AS c, TOTAL(g) AS g FROM (") + ledgerSides(condition)
           + QStringLiteral(") GROUP BY prod_code, site, client");
}

/// The condition of a range of goods on the ledger (each side binds it once) and on the balance.
const QString kInRange = QStringLiteral(" AND prod_code BETWEEN ? AND ?");

// The upsert names exactly these three columns as its conflict target, and SQLite rejects that
// clause unless a unique index covers them.
IndexDef uniquePlace()
{
    return IndexDef{QStringLiteral("product_stock_place"),
                    {QStringLiteral("prod_code"), QStringLiteral("pstock_site"), QStringLiteral("pstock_client")},
                    true,
                    QString()};
}

// Not null matters for the key: a unique index in SQLite takes NULLs as distinct, so rows with an
// absent part could pile up instead of being added together.
ColumnDef plainInteger(const char* name)
{
    ColumnDef column = IntegerColumn(QString::fromLatin1(name));
    column.notNull = true;
    return column;
}

/// Two sums further apart than rounding of a double can make them.
QString apart(const QString& a, const QString& b)
{
    // The tolerance grows with the larger sum and never drops below 1e-9. At 1,000,000 it is
    // 0.001; for 10 against 10.5 it is about 1e-8, so those two count as different.
    return QStringLiteral("ABS(") + a + QStringLiteral(" - ") + b + QStringLiteral(") > 1e-9 * MAX(1, ABS(") + a
           + QStringLiteral("), ABS(") + b + QStringLiteral("))");
}

}  // namespace

namespace StockBalanceRepo {

// Built on the first call and shared afterwards; callers get a reference that stays valid for the
// rest of the program.
const TableDef& table()
{
    static const TableDef balance = [] {
        TableDef t{QStringLiteral("product_stock"),
                   QString(),
                   0,
                   {plainInteger("prod_code"), plainInteger("pstock_site"), plainInteger("pstock_client"),
                    DoubleColumn(QStringLiteral("pstock_count")), DoubleColumn(QStringLiteral("pstock_grade"))},
                   {uniquePlace()},
                   {}};
        t.triggers = triggers();
        // A plain INSERT without a conflict clause, so it needs an empty table. The grouping in
        // ledgerSums delivers each product and place once, which keeps it within the unique index.
        t.fillSql = {QStringLiteral("INSERT INTO product_stock (") + kColumns + QStringLiteral(") ") + ledgerSums()};
        return t;
    }();
    return balance;
}

BoundStatement atStatement(StockLocation place, qint64 prodCode)
{
    // The three columns are the whole unique key, so at most one row comes back.
    return {QStringLiteral("SELECT pstock_count, pstock_grade FROM product_stock"
                           " WHERE prod_code = ? AND pstock_site = ? AND pstock_client = ?"),
            {prodCode, place.site(), place.client()}};
}

Balance at(StockLocation place, qint64 prodCode)
{
    const BoundStatement statement = atStatement(place, prodCode);
    Recordset rs;
    DBQuery(rs, statement.sql, statement.values);
    Balance balance;
    // Without a row the balance keeps its initial zeros, so a place never reached and a place
    // summing to 0 look the same to the caller.
    if (!rs.eof()) {
        balance.count = rs.field(0).toDouble();
        balance.grade = rs.field(1).toDouble();
    }
    CloseRecordset(rs);
    return balance;
}

// Adds three partial sums: plain arrivals, voucher arrivals with their depot rule, and departures
// with a negative sign. A part without movements gives NULL from SUM, which the outer TOTAL skips,
// so the statement returns one row even when nothing matches.
BoundStatement recountStatement(StockLocation place, qint64 prodCode)
{
    static const QString sql = QStringLiteral(
        "SELECT TOTAL(incount) AS incount, TOTAL(inquality) AS inquality FROM ("
        "SELECT SUM(pmove_in_count) AS incount, SUM(pmove_in_quality) AS inquality FROM product_move"
        " WHERE prod_code = ? AND pmove_in_site = ? AND pmove_in_client = ? AND pmove_check IN (?, ?)"
        " UNION ALL "
        "SELECT SUM(CASE WHEN pmove_in_site = ? AND pmove_in_client = ? THEN pmove_in_count ELSE pmove_out_count END),"
        " SUM(CASE WHEN pmove_in_site = ? AND pmove_in_client = ? THEN pmove_in_quality ELSE pmove_out_quality END)"
        " FROM product_move WHERE prod_code = ? AND pmove_in_site = ? AND pmove_in_client = ? AND pmove_check = ?"
        " UNION ALL "
        "SELECT -SUM(pmove_out_count), -SUM(pmove_out_quality) FROM product_move"
        " WHERE prod_code = ? AND pmove_out_site = ? AND pmove_out_client = ? AND pmove_check IN (?, ?, ?))");
    const qint64 site = place.site();
    const qint64 client = place.client();
    const qint64 depotSite = kVoucherDepot.site();
    const qint64 depotClient = kVoucherDepot.client();
    // The values follow the placeholders in textual order. In the voucher part the CASE tests
    // stand before the WHERE, so the depot is bound twice, for count and for grade, ahead of the
    // product and place.
    return {sql,
            {prodCode, site, client, kIn, kPurchase, depotSite, depotClient, depotSite, depotClient, prodCode, site, client,
             kVoucher, prodCode, site, client, kOut, kSale, kVoucher}};
}

// Walks the register in code order and cuts before every goodsPerPart-th product. Codes 1, 2, 5,
// 9, 12 with 2 per part give: lowest to 4, 5 to 11, 12 to highest.
std::vector<CodeRange> codeParts(int goodsPerPart)
{
    // Starting from the full range means an empty register still gives one part that covers
    // everything.
    std::vector<CodeRange> parts{kEveryCode};
    // A size of 0 or less becomes 1, which also keeps the remainder below from dividing by zero.
    const qint64 perPart = qMax(1, goodsPerPart);
    qint64 seen = 0;
    DBQueryRows(QStringLiteral("SELECT prod_code FROM product ORDER BY prod_code"), {}, [&](const QueryRow& row) {
        const qint64 code = row.fieldInteger(0);
        if (seen > 0 && seen % perPart == 0) {
            // Ending the open part just before the new code leaves no gap, so codes missing from
            // the register between two products still fall into a part.
            parts.back().last = code - 1;
            parts.push_back({code, kEveryCode.last});
        }
        ++seen;
    });
    return parts;
}

// Emulates a full outer join in two halves: kept rows with their recount, then recounted places
// that have no kept row. A recounted place without a row is reported only if one of its sums is
// apart from 0.
std::vector<Difference> differences(CodeRange codes)
{
    const QString sql = QStringLiteral("WITH counted AS (") + ledgerSums(kInRange)
                        + QStringLiteral(") SELECT k.prod_code, k.pstock_site, k.pstock_client, k.pstock_count, k.pstock_grade,"
                                         " IFNULL(c.c, 0), IFNULL(c.g, 0) FROM product_stock AS k LEFT JOIN counted AS c"
                                         " ON c.prod_code = k.prod_code AND c.site = k.pstock_site AND c.client = k.pstock_client"
                                         " WHERE k.prod_code BETWEEN ? AND ? AND (")
                        + apart(QStringLiteral("k.pstock_count"), QStringLiteral("IFNULL(c.c, 0)")) + QStringLiteral(" OR ")
                        + apart(QStringLiteral("k.pstock_grade"), QStringLiteral("IFNULL(c.g, 0)")) + QLatin1Char(')')
                        + QStringLiteral(" UNION ALL SELECT c.prod_code, c.site, c.client, 0, 0, c.c, c.g FROM counted AS c"
                                         " WHERE NOT EXISTS (SELECT 1 FROM product_stock AS k WHERE k.prod_code = c.prod_code"
                                         " AND k.pstock_site = c.site AND k.pstock_client = c.client) AND (")
                        + apart(QStringLiteral("c.c"), QStringLiteral("0")) + QStringLiteral(" OR ")
                        + apart(QStringLiteral("c.g"), QStringLiteral("0")) + QStringLiteral(") ORDER BY 1, 2, 3");
    Recordset rs;
    // Three pairs for one range: the arriving side and the leaving side of the recount, then the
    // kept rows. The second half needs none, because it reads only the recount, which is already
    // limited.
    DBQuery(rs, sql, {codes.first, codes.last, codes.first, codes.last, codes.first, codes.last});
    std::vector<Difference> found;
    for (; !rs.eof(); rs.moveNext())
        found.push_back({rs.field(0).toLongLong(),
                         StockLocation(SiteCode(rs.field(1).toLongLong()), ClientCode(rs.field(2).toLongLong())),
                         {rs.field(3).toDouble(), rs.field(4).toDouble()},
                         {rs.field(5).toDouble(), rs.field(6).toDouble()}});
    CloseRecordset(rs);
    return found;
}

// Deleting and filling share one transaction, and each statement raises on failure, so commit is
// reached only after all of them have succeeded.
void rebuild(CodeRange codes)
{
    DBTransaction transaction;
    // The full range runs the refill statements of the table's own declaration; any narrower range
    // needs the bound statements below.
    if (codes.first == kEveryCode.first && codes.last == kEveryCode.last) {
        for (const QString& sql : table().refillSql())
            DBExecute(sql, {}, DBExecOption::Raise | DBExecOption::NoMessage);
    } else {
        // The old rows must go first: the INSERT that follows has no conflict clause and would
        // break the unique index on any row still there.
        DBExecute(QStringLiteral("DELETE FROM product_stock WHERE prod_code BETWEEN ? AND ?"), {codes.first, codes.last},
                  DBExecOption::Raise | DBExecOption::NoMessage);
        // The range is bound twice, once for each side of the ledger.
        DBExecute(QStringLiteral("INSERT INTO product_stock (") + kColumns + QStringLiteral(") ") + ledgerSums(kInRange),
                  {codes.first, codes.last, codes.first, codes.last}, DBExecOption::Raise | DBExecOption::NoMessage);
    }
    transaction.commit();
}

}  // namespace StockBalanceRepo
