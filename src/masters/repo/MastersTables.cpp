#include "masters/repo/MastersTables.h"

#include "db/SchemaRegistry.h"
#include "masters/repo/OfficeTable.h"
#include "masters/repo/UserRepo.h"

void RegisterMastersTables()
{
    SchemaRegistry::add(OfficeTable());
    SchemaRegistry::add(UserRepo::table());
}
