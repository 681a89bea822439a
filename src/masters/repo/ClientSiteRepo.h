#pragma once
#include <vector>

#include "db/SchemaRegistry.h"
#include "db/TableDef.h"
#include "masters/rows/ClientSiteRow.h"

/// The assignment table `client_site`: which clients work at which sites. A pair (client, site) is a
/// row at most once (a unique index on the pair); rows are made and removed, never changed, and carry
/// no business place. Failures throw AppError and show nothing (the repository convention of
/// db/modMDB_Func.h).
namespace ClientSiteRepo {

/// The table's declaration: the pair, the audit stamps, the unique index on the pair and an index by
/// site (the site's guard and the site side of the lists). Its built-in row assigns the built-in depot
/// client 2 ("중기사업소") to the depot site 2, so that a new database finds the depot's client at the
/// depot (the location (2, 2) that the stock and fee rules count as the depot).
const TableDef& table();

/// The upgrade step that gives an older file the depot's assignment: the pair (client 2, site 2) is
/// made where both rows exist and the pair is missing, with the built-in rows' stamps.
SchemaRegistry::VersionStep depotAssignmentStep();

/// The sites of a business place for the client-site window: key above 1, hidden sites and the
/// built-in depot site 2 included, in key order, each with the chosen client's key when that client is
/// assigned to it (0 when not).
std::vector<SiteAssignment> sitesForClient(qint64 officeCode, qint64 clientCode);

/// The clients of a business place for the site-client window: key above 1, the built-in client 2
/// included, in key order, each with the chosen site's key when it is assigned to that site (0 when
/// not).
std::vector<ClientAssignment> clientsForSite(qint64 officeCode, qint64 siteCode);

/// True when the pair is assigned.
bool isAssigned(qint64 clientCode, qint64 siteCode);

/// Assigns a client to a site with the audit stamps of the logged-in user (g_nUserCode) and two
/// readings of the database's time. Returns 1, or 0 when the pair is assigned already (nothing is
/// written).
int assign(qint64 clientCode, qint64 siteCode);

/// Removes the assignment of a pair. Returns 1, or 0 when the pair is not assigned.
int unassign(qint64 clientCode, qint64 siteCode);

/// The number of movements (`product_move`) that arrive at or leave the stock location of the pair
/// (site, client): the stock and fees that the pair's location carries. 0 while the movement ledger is
/// not registered.
int movementCountAt(qint64 siteCode, qint64 clientCode);

}  // namespace ClientSiteRepo
