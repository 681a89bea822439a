#include "goods/repo/GoodsTables.h"

#include "db/SchemaRegistry.h"
#include "db/TableChanges.h"
#include "goods/repo/LegacyGoodsTables.h"
#include "goods/repo/ProductInfoRepo.h"
#include "goods/repo/ProductRepo.h"

void RegisterGoodsTables()
{
    SchemaRegistry::add(ProductRepo::table());
    SchemaRegistry::add(ProductInfoRepo::table());
    // After the goods and their cost records: its triggers count their writes.
    SchemaRegistry::add(TableChanges::table({QStringLiteral("product"), QStringLiteral("product_info")}));
    for (const TableDef& table : LegacyGoodsTables())
        SchemaRegistry::add(table);
}
