#include "bills/repo/AccountRepo.h"

#include <algorithm>
#include <tuple>

#include "db/Recordset.h"
#include "db/TextMatch.h"
#include "db/SteppedRead.h"
#include "db/modMDB_Func.h"

namespace {

const RowTable<AccountRow>& entries()
{
    static const RowTable<AccountRow> table{
        TableDef{QStringLiteral("account"),
                 QStringLiteral("account_"),
                 0,
                 {},
                 // The cost records check their kind against the item names; the cash book lists by date; the
                 // reports' sums of a period by item or category read the last index alone, without the rows.
                 {IndexDef{QStringLiteral("account_name_index"), {QStringLiteral("account_name")}, false, QString()},
                  IndexDef{QStringLiteral("account_date_index"), {QStringLiteral("account_date")}, false, QString()},
                  IndexDef{QStringLiteral("account_date_sums"),
                           {QStringLiteral("account_date"), QStringLiteral("account_name"), QStringLiteral("account_check"),
                            QStringLiteral("account_price")},
                           false,
                           QString()}},
                 // Row 1 stands for no entry.
                 {BuiltInRow{{{QStringLiteral("account_code"), QStringLiteral("1")},
                              {QStringLiteral("account_insemp"), QStringLiteral("1")},
                              {QStringLiteral("account_insdate"), QStringLiteral("now()")},
                              {QStringLiteral("account_editemp"), QStringLiteral("1")},
                              {QStringLiteral("account_editdate"), QStringLiteral("now()")}}}}},
        {{KeyColumn(QStringLiteral("account_code")), &AccountRow::account_code},
         {TextColumn(QStringLiteral("account_date")), &AccountRow::account_date},
         {TextColumn(QStringLiteral("account_check")), &AccountRow::account_check},
         {TextColumn(QStringLiteral("account_name")), &AccountRow::account_name},
         {DoubleColumn(QStringLiteral("account_price")), &AccountRow::account_price},
         {TextColumn(QStringLiteral("account_bigo")), &AccountRow::account_bigo}},
        &AccountRow::audit};
    return table;
}

QString columnOf(AccountRepo::PickKind kind)
{
    return kind == AccountRepo::PickKind::Category ? QStringLiteral("account_check") : QStringLiteral("account_name");
}

QStringList readValues(const QString& sql, const QVariantList& values)
{
    Recordset rs;
    DBQuery(rs, sql, values);
    QStringList found;
    for (; !rs.eof(); rs.moveNext())
        found.append(rs.field(0).toString());
    CloseRecordset(rs);
    return found;
}

}  // namespace

namespace AccountRepo {

const TableDef& table()
{
    return entries().table();
}

qint64 insert(AccountRow& row)
{
    return entries().insert(row);
}

int update(AccountRow& row)
{
    return entries().update(row);
}

int remove(qint64 accountCode)
{
    return entries().remove(accountCode);
}

std::optional<AccountRow> byKey(qint64 accountCode)
{
    return entries().byKey(accountCode);
}

qint32 itemNameCount(const QString& itemName)
{
    return DBGetCount(QStringLiteral("account"), QStringLiteral("account_code > 1 AND account_name = ?"), {itemName});
}

int list(const ListFilter& filter, const std::function<void(const AccountRow&)>& each)
{
    QString where = QStringLiteral("WHERE account_code > 1");
    QVariantList values;
    if (!filter.ignorePeriod) {
        where += QStringLiteral(" AND account_date BETWEEN ? AND ?");
        values << filter.dateFrom << filter.dateTo;
    }
    if (filter.category) {
        where += QStringLiteral(" AND account_check = ?");
        values << *filter.category;
    }
    if (filter.item) {
        where += QStringLiteral(" AND account_name = ?");
        values << *filter.item;
    }
    // The list shows no audit stamps: only the entry's own columns are read. A large cash book is read in
    // statements of a moment each (db/SteppedRead.h): a period through the date index in its order, the whole book
    // in key order, then put in the order of the dates (an entry without a date first) and keys. An entry another
    // PC moved past the place read meanwhile is listed once, where and as it stands after.
    std::vector<AccountRow> rows;
    entries().forEachRow(
        [&](const RowTable<AccountRow>::RowReader& reader) {
            DBReadListInSteps({QStringLiteral("SELECT account_code, account_date, account_check, account_name, account_price,"
                                              " account_bigo FROM account ")
                                   + where,
                               values, filter.ignorePeriod ? QString() : QStringLiteral("account_date"), 1,
                               QStringLiteral("account_code"), 0},
                              reader);
            return 0;
        },
        [&rows](const AccountRow& row) { rows.push_back(row); });
    rows = DBEachKeyOnce(std::move(rows), [](const AccountRow& row) { return row.account_code; });
    std::sort(rows.begin(), rows.end(), [](const AccountRow& a, const AccountRow& b) {
        return std::tuple(!a.account_date.isNull(), a.account_date, a.account_code)
               < std::tuple(!b.account_date.isNull(), b.account_date, b.account_code);
    });
    for (const AccountRow& row : rows)
        each(row);
    return int(rows.size());
}

QStringList distinctValues(PickKind kind)
{
    const QString column = columnOf(kind);
    return readValues(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM account WHERE account_code > 1 GROUP BY ")
                          + column + QStringLiteral(" ORDER BY ") + column,
                      {});
}

QStringList valuesContaining(PickKind kind, const QString& text)
{
    const QString column = columnOf(kind);
    return readValues(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM account WHERE account_code > 1 AND ")
                          + textmatch::ContainsLiteral(column) + QStringLiteral(" GROUP BY ") + column
                          + QStringLiteral(" ORDER BY ") + column,
                      {text});
}

}  // namespace AccountRepo
