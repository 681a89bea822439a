#include "goods/repo/LegacyGoodsTables.h"

namespace {

TableDef auditOnly(const QString& name, const QString& prefix, std::vector<ColumnDef> columns = {})
{
    for (const ColumnDef& c : AuditColumns(prefix))
        columns.push_back(c);
    return TableDef{name, prefix, 0, std::move(columns), {}, {}};
}

}  // namespace

const std::vector<TableDef>& LegacyGoodsTables()
{
    static const std::vector<TableDef> tables{
        auditOnly(QStringLiteral("product_log"), QStringLiteral("prod_")),
        auditOnly(QStringLiteral("house"), QStringLiteral("house_"),
                  {IntegerColumn(QStringLiteral("house_out_site_code"), 1), IntegerColumn(QStringLiteral("house_in_site_code"), 1),
                   IntegerColumn(QStringLiteral("house_out_client_code"), 1),
                   IntegerColumn(QStringLiteral("house_in_client_code"), 1)}),
        auditOnly(QStringLiteral("bill_detail"), QStringLiteral("billd_")),
        TableDef{QStringLiteral("product_real"), QString(), 0, {KeyColumn(QStringLiteral("preal_code"))}, {}, {}},
    };
    return tables;
}
