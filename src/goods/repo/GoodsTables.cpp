/*
 * Adds the declarations built by the goods repositories to the schema registry: product,
 * product_info, then the older tables.
 */
#include "goods/repo/GoodsTables.h"

#include "db/SchemaRegistry.h"
#include "goods/repo/LegacyGoodsTables.h"
#include "goods/repo/ProductInfoRepo.h"
#include "goods/repo/ProductRepo.h"

void RegisterGoodsTables()
{
    SchemaRegistry::add(ProductRepo::table());
    SchemaRegistry::add(ProductInfoRepo::table());
    for (const TableDef& table : LegacyGoodsTables())
        SchemaRegistry::add(table);
}
