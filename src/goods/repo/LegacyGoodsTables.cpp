/*
 * Declares older goods tables in one static list, built at the first call. The goods columns of
 * product_log are copied from ProductRepo's declaration, so a column added to product between
 * prod_empname and prod_car_agency appears in product_log too.
 */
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
    // Each column is taken by value, so clearing its flags below leaves product's own declaration
    // as it is.
    for (ColumnDef c : ProductRepo::table().columns) {
        // The columns before prod_empname are skipped; office_code among them would otherwise be
        // declared twice.
        if (c.name == QLatin1String("prod_empname"))
            copying = true;
        if (!copying)
            continue;
        c.insertOnly = false;
        c.notWritten = false;
        columns.push_back(c);
        // Tested after the push, so prod_car_agency itself is still copied.
        if (c.name == QLatin1String("prod_car_agency"))
            break;
    }
    return withAudit(QStringLiteral("product_log"), QStringLiteral("prod_"), std::move(columns));
}

}  // namespace

const std::vector<TableDef>& LegacyGoodsTables()
{
    // product_real bypasses withAudit and so has its key column alone, without audit columns.
    static const std::vector<TableDef> tables{
        productLog(),
        withAudit(QStringLiteral("house"), QStringLiteral("house_"),
                  {IntegerColumn(QStringLiteral("house_out_site_code"), 1),
                   IntegerColumn(QStringLiteral("house_in_site_code"), 1),
                   IntegerColumn(QStringLiteral("house_out_client_code"), 1),
                   IntegerColumn(QStringLiteral("house_in_client_code"), 1), IntegerColumn(QStringLiteral("prod_code"), 0)}),
        TableDef{QStringLiteral("product_real"), QString(), 0, {KeyColumn(QStringLiteral("preal_code"))}, {}, {}},
    };
    return tables;
}
