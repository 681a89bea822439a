#pragma once

#include "db/RowTable.h"
#include "masters/rows/ClientRow.h"
#include "masters/rows/SiteRow.h"

/// One row of the assignment table `client_site`: the client works at the site. The pair is the key;
/// a row is made and removed, never changed.
struct ClientSiteRow {
    qint64 client_code = 0;
    qint64 site_code = 0;
    AuditStamps audit;
};

/// A site as the client-site window lists it for a chosen client: the site's row and the client it is
/// assigned to (the chosen client's key; 0 when the pair is not assigned).
struct SiteAssignment {
    SiteRow site;
    qint64 assignedClient = 0;
    bool assigned() const { return assignedClient != 0; }
};

/// A client as the site-client window lists it for a chosen site: the client's row and the site it is
/// assigned to (the chosen site's key; 0 when the pair is not assigned).
struct ClientAssignment {
    ClientRow client;
    qint64 assignedSite = 0;
    bool assigned() const { return assignedSite != 0; }
};
