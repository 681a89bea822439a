/*
 * Collects the bills, cash book and repair table declarations and adds them to the schema registry
 * in one call.
 */
#include "bills/repo/BillsTables.h"

#include "bills/repo/AccountRepo.h"
#include "bills/repo/RepairRepo.h"
#include "bills/repo/BillRepo.h"
#include "db/SchemaRegistry.h"

void RegisterBillsTables()
{
    SchemaRegistry::add(AccountRepo::table());
    SchemaRegistry::add(RepairRepo::table());
    SchemaRegistry::add(BillRepo::table());
    SchemaRegistry::add(BillRepo::detailTable());
}
