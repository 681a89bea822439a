#include "goods/repo/LegacyGoodsTables.h"

#include "goods/repo/ProductRepo.h"

namespace {

TableDef withAudit(const QString& name, const QString& prefix, std::vector<ColumnDef> columns, std::vector<BuiltInRow> rows = {})
{
    for (const ColumnDef& c : AuditColumns(prefix))
        columns.push_back(c);
    return TableDef{name, prefix, 0, std::move(columns), {}, std::move(rows)};
}

/// `product_log`: the snapshot date, the goods row and its business place, then the goods columns from
/// `prod_empname` to `prod_car_agency` as `product` declares them (no print mark), then the audit
/// columns. One row per (`prod_code`, `prod_logdate`).
TableDef productLog()
{
    std::vector<ColumnDef> columns{TextColumn(QStringLiteral("prod_logdate")), IntegerColumn(QStringLiteral("prod_code"), 0),
                                   IntegerColumn(QStringLiteral("office_code"), 1)};
    bool copying = false;
    for (ColumnDef c : ProductRepo::table().columns) {
        if (c.name == QLatin1String("prod_empname"))
            copying = true;
        if (!copying)
            continue;
        c.insertOnly = false;
        c.notWritten = false;
        columns.push_back(c);
        if (c.name == QLatin1String("prod_car_agency"))
            break;
    }
    return withAudit(QStringLiteral("product_log"), QStringLiteral("prod_"), std::move(columns));
}

/// `repair`: one repair of a goods item (`preal_code` holds a `product` key) by a repair firm.
TableDef repair()
{
    return withAudit(QStringLiteral("repair"), QStringLiteral("repair_"),
                     {KeyColumn(QStringLiteral("repair_code")), IntegerColumn(QStringLiteral("office_code"), 1),
                      IntegerColumn(QStringLiteral("client_code"), 1), TextColumn(QStringLiteral("repair_empname")),
                      IntegerColumn(QStringLiteral("preal_code"), 1), TextColumn(QStringLiteral("repair_start_date")),
                      TextColumn(QStringLiteral("repair_end_date")), DoubleColumn(QStringLiteral("repair_price")),
                      TextColumn(QStringLiteral("repair_check")), TextColumn(QStringLiteral("repair_bigo"))},
                     // Row 1 stands for no repair: of no goods, by no firm.
                     {BuiltInRow{{{QStringLiteral("repair_code"), QStringLiteral("1")},
                                  {QStringLiteral("office_code"), QStringLiteral("1")},
                                  {QStringLiteral("client_code"), QStringLiteral("1")},
                                  {QStringLiteral("preal_code"), QStringLiteral("1")},
                                  {QStringLiteral("repair_insemp"), QStringLiteral("1")},
                                  {QStringLiteral("repair_insdate"), QStringLiteral("now()")},
                                  {QStringLiteral("repair_editemp"), QStringLiteral("1")},
                                  {QStringLiteral("repair_editdate"), QStringLiteral("now()")}}}});
}

}  // namespace

const std::vector<TableDef>& LegacyGoodsTables()
{
    static const std::vector<TableDef> tables{
        productLog(),
        withAudit(QStringLiteral("house"), QStringLiteral("house_"),
                  {IntegerColumn(QStringLiteral("house_out_site_code"), 1),
                   IntegerColumn(QStringLiteral("house_in_site_code"), 1),
                   IntegerColumn(QStringLiteral("house_out_client_code"), 1),
                   IntegerColumn(QStringLiteral("house_in_client_code"), 1), IntegerColumn(QStringLiteral("prod_code"), 0)}),
        repair(),
        TableDef{QStringLiteral("product_real"), QString(), 0, {KeyColumn(QStringLiteral("preal_code"))}, {}, {}},
    };
    return tables;
}
