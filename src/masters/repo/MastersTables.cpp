/*
 * Hands the schema registry the five table declarations and then the version step, whose statement
 * reads `client` and `site` and writes `client_site`.
 */
#include "masters/repo/MastersTables.h"

#include "db/SchemaRegistry.h"
#include "masters/repo/ClientRepo.h"
#include "masters/repo/ClientSiteRepo.h"
#include "masters/repo/OfficeTable.h"
#include "masters/repo/SiteRepo.h"
#include "masters/repo/UserRepo.h"

void RegisterMastersTables()
{
    SchemaRegistry::add(OfficeTable());
    SchemaRegistry::add(UserRepo::table());
    SchemaRegistry::add(ClientRepo::table());
    SchemaRegistry::add(SiteRepo::table());
    SchemaRegistry::add(ClientSiteRepo::table());
    SchemaRegistry::addVersionStep(ClientSiteRepo::depotAssignmentStep());
}
