#include "goods/repo/ProductInfoRepo.h"

#include <algorithm>
#include <tuple>

#include "db/QueryRow.h"
#include "db/RowTable.h"
#include "db/SteppedRead.h"
#include "db/TextMatch.h"
#include "db/modMDB_Func.h"

namespace {

using Field = RowTable<ProductInfoRow>::Field;

/// A column the insert writes and an update leaves (the record's fixed business place, client, site
/// and person).
ColumnDef insertOnly(ColumnDef column)
{
    column.insertOnly = true;
    return column;
}

IndexDef index(const char* name, const char* column)
{
    return IndexDef{QString::fromLatin1(name), {QString::fromLatin1(column)}, false, QString()};
}

const RowTable<ProductInfoRow>& records()
{
    static const RowTable<ProductInfoRow> table{
        TableDef{QStringLiteral("product_info"),
                 QStringLiteral("pinfo_"),
                 0,
                 {},
                 // The reports' sums of a period by cost item read the last index alone, without the rows.
                 {index("product_info_prod", "prod_code"), index("product_info_date", "pinfo_date"),
                  IndexDef{QStringLiteral("product_info_date_sums"),
                           {QStringLiteral("pinfo_date"), QStringLiteral("pinfo_check"), QStringLiteral("pinfo_price")},
                           false,
                           QString()}},
                 // Row 1 stands for no cost record.
                 {BuiltInRow{{{QStringLiteral("pinfo_code"), QStringLiteral("1")},
                              {QStringLiteral("office_code"), QStringLiteral("1")},
                              {QStringLiteral("client_code"), QStringLiteral("1")},
                              {QStringLiteral("site_code"), QStringLiteral("1")},
                              {QStringLiteral("prod_code"), QStringLiteral("1")},
                              {QStringLiteral("pinfo_insemp"), QStringLiteral("1")},
                              {QStringLiteral("pinfo_insdate"), QStringLiteral("now()")},
                              {QStringLiteral("pinfo_editemp"), QStringLiteral("1")},
                              {QStringLiteral("pinfo_editdate"), QStringLiteral("now()")}}}}},
        {{KeyColumn(QStringLiteral("pinfo_code")), &ProductInfoRow::pinfo_code},
         {insertOnly(IntegerColumn(QStringLiteral("office_code"), 1)), &ProductInfoRow::office_code},
         {insertOnly(IntegerColumn(QStringLiteral("client_code"), 1)), &ProductInfoRow::client_code},
         {insertOnly(IntegerColumn(QStringLiteral("site_code"), 1)), &ProductInfoRow::site_code},
         {IntegerColumn(QStringLiteral("prod_code"), 1), &ProductInfoRow::prod_code},
         {TextColumn(QStringLiteral("pinfo_check")), &ProductInfoRow::pinfo_check},
         {insertOnly(TextColumn(QStringLiteral("pinfo_empname"))), &ProductInfoRow::pinfo_empname},
         {TextColumn(QStringLiteral("pinfo_date")), &ProductInfoRow::pinfo_date},
         {DoubleColumn(QStringLiteral("pinfo_price")), &ProductInfoRow::pinfo_price},
         // Added by schema version 2, as the upgrade of older files adds it.
         {VarCharColumn(QStringLiteral("pinfo_repay_check"), 20, 2), &ProductInfoRow::pinfo_repay_check},
         {TextColumn(QStringLiteral("pinfo_bigo")), &ProductInfoRow::pinfo_bigo}},
        &ProductInfoRow::audit};
    return table;
}

/// The SELECT of the list: every column of the record (a) with the name, standard and vehicle number
/// of its goods item (p), joined on the goods key; the tail adds the conditions and the order.
QString listSql(const QString& tail)
{
    QStringList names;
    for (const ColumnDef& c : records().table().columns)
        names.append(QStringLiteral("a.") + c.name + QStringLiteral(" AS ") + c.name);
    names << QStringLiteral("p.prod_name AS prod_name") << QStringLiteral("p.prod_stand AS prod_stand")
          << QStringLiteral("p.prod_car_number AS prod_car_number");
    return QStringLiteral("SELECT ") + names.join(QStringLiteral(", "))
           + QStringLiteral(" FROM product_info AS a INNER JOIN product AS p ON a.prod_code = p.prod_code ") + tail;
}

/// Where a column of the record stands in the list's rows.
int columnAt(const QString& name)
{
    const std::vector<ColumnDef>& columns = records().table().columns;
    return int(std::find_if(columns.begin(), columns.end(), [&name](const ColumnDef& c) { return c.name == name; })
               - columns.begin());
}

/// The rows of the list's statement as `run` reads them (handing each to the reader it is given), each with its
/// goods item's columns to `each`.
void readList(const std::function<void(const RowTable<ProductInfoRow>::RowReader&)>& run,
              const std::function<void(const ProductInfoListRow&)>& each)
{
    ProductInfoListRow listed;
    records().forEachJoinedRow(run,
                               {QStringLiteral("prod_name"), QStringLiteral("prod_stand"), QStringLiteral("prod_car_number")},
                               [&](const ProductInfoRow& record, const QStringList& texts) {
                                   listed.info = record;
                                   listed.prod_name = texts[0];
                                   listed.prod_stand = texts[1];
                                   listed.prod_car_number = texts[2];
                                   each(listed);
                               });
}

}  // namespace

namespace ProductInfoRepo {

const TableDef& table()
{
    return records().table();
}

std::optional<ProductInfoRow> byKey(qint64 pinfoCode)
{
    return records().byKey(pinfoCode);
}

qint64 insert(ProductInfoRow& row)
{
    return records().insert(row);
}

int update(ProductInfoRow& row)
{
    return records().update(row);
}

int remove(qint64 pinfoCode)
{
    return records().remove(pinfoCode);
}

void list(const ListFilter& filter, const std::function<void(const ProductInfoListRow&)>& each)
{
    QString where = QStringLiteral("WHERE a.pinfo_code > 1 AND ") + textmatch::ContainsLiteral(QStringLiteral("p.prod_name"));
    QVariantList values{filter.goodsText};
    if (!filter.ignorePeriod) {
        where += QStringLiteral(" AND a.pinfo_date BETWEEN ? AND ?");
        values << filter.dateFrom << filter.dateTo;
    }
    if (filter.costKind) {
        where += QStringLiteral(" AND a.pinfo_check = ?");
        values << *filter.costKind;
    }
    if (filter.goodsCode > 1) {
        where += QStringLiteral(" AND p.prod_code = ?");
        values << filter.goodsCode;
    }
    // A long list is read in statements of a moment each (db/SteppedRead.h): a period through the date index in its
    // order, else in key order; then put in the list's order: by the goods' names, standards and vehicle numbers, the
    // dates and the keys, the texts compared as the engine compares them (by their UTF-8 bytes). A record another PC
    // moved past the place read is listed once, where and as it stands after.
    std::vector<ProductInfoListRow> rows;
    readList(
        [&](const RowTable<ProductInfoRow>::RowReader& reader) {
            DBReadListInSteps({listSql(where), values, filter.ignorePeriod ? QString() : QStringLiteral("a.pinfo_date"),
                               columnAt(QStringLiteral("pinfo_date")), QStringLiteral("a.pinfo_code"), 0},
                              reader);
        },
        [&rows](const ProductInfoListRow& row) { rows.push_back(row); });
    if (!filter.ignorePeriod)
        rows = DBEachKeyOnce(std::move(rows), [](const ProductInfoListRow& row) { return row.info.pinfo_code; });
    using Order = std::tuple<QByteArray, QByteArray, QByteArray, QByteArray, qint64>;
    std::vector<std::pair<Order, std::size_t>> order;
    order.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ProductInfoListRow& row = rows[i];
        order.emplace_back(Order{row.prod_name.toUtf8(), row.prod_stand.toUtf8(), row.prod_car_number.toUtf8(),
                                 row.info.pinfo_date.toUtf8(), row.info.pinfo_code},
                           i);
    }
    std::sort(order.begin(), order.end());
    for (const auto& [key, i] : order)
        each(rows[i]);
}

std::optional<ProductInfoListRow> listRow(qint64 pinfoCode)
{
    std::optional<ProductInfoListRow> found;
    readList(
        [&](const RowTable<ProductInfoRow>::RowReader& reader) {
            DBQueryRows(listSql(QStringLiteral("WHERE a.pinfo_code = ?")), {pinfoCode}, reader);
        },
        [&found](const ProductInfoListRow& row) { found = row; });
    return found;
}

QStringList costKinds()
{
    Recordset rs;
    DBQuery(rs, QStringLiteral(
                    "SELECT pinfo_check FROM product_info WHERE pinfo_code > 1 GROUP BY pinfo_check ORDER BY pinfo_check"));
    QStringList kinds;
    for (; !rs.eof(); rs.moveNext())
        kinds.append(rs.field(0).toString());
    CloseRecordset(rs);
    return kinds;
}

}  // namespace ProductInfoRepo
