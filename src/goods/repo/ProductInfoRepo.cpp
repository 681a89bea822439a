#include "goods/repo/ProductInfoRepo.h"

#include "db/RowTable.h"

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
                 {index("product_info_prod", "prod_code"), index("product_info_date", "pinfo_date")},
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

}  // namespace ProductInfoRepo
