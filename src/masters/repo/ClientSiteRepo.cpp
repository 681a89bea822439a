#include "masters/repo/ClientSiteRepo.h"

#include "core/AppState.h"
#include "db/BuiltInRows.h"
#include "db/DBErrors.h"
#include "db/RowTable.h"
#include "db/SchemaRegistry.h"
#include "masters/repo/ClientRepo.h"
#include "masters/repo/SiteRepo.h"

namespace {

/// The depot site and the depot client that every new database holds (SiteRepo, ClientRepo).
constexpr qint64 kDepotSite = 2;
constexpr qint64 kDepotClient = 2;
/// The schema version that brought the depot's assignment to older files.
constexpr int kDepotAssignedSince = 4;

/// The assignment of the depot client to the depot site, stamped as the other built-in rows are.
BuiltInRow depotAssignment()
{
    return BuiltInRow{{{QStringLiteral("client_code"), QString::number(kDepotClient)},
                       {QStringLiteral("site_code"), QString::number(kDepotSite)},
                       {QStringLiteral("cs_insemp"), QStringLiteral("1")},
                       {QStringLiteral("cs_insdate"), QStringLiteral("now()")},
                       {QStringLiteral("cs_editemp"), QStringLiteral("1")},
                       {QStringLiteral("cs_editdate"), QStringLiteral("now()")}}};
}

const RowTable<ClientSiteRow>& assignments()
{
    static const RowTable<ClientSiteRow> table{
        TableDef{
            QStringLiteral("client_site"),
            QStringLiteral("cs_"),
            0,
            {},
            {IndexDef{QStringLiteral("client_site_pair"), {QStringLiteral("client_code"), QStringLiteral("site_code")}, true, {}},
             IndexDef{
                 QStringLiteral("client_site_site"), {QStringLiteral("site_code"), QStringLiteral("client_code")}, false, {}}},
            // The depot client works at the depot site: a voucher's lookup of the depot's client finds it.
            {depotAssignment()}},
        {{IntegerColumn(QStringLiteral("client_code"), 0), &ClientSiteRow::client_code},
         {IntegerColumn(QStringLiteral("site_code"), 0), &ClientSiteRow::site_code}},
        &ClientSiteRow::audit};
    return table;
}

/// The columns of a table's row set as "<alias>.<column>" for a join.
QString columnsOf(const TableDef& table, const QString& alias)
{
    QStringList names;
    for (const ColumnDef& c : table.columns)
        names.append(alias + QLatin1Char('.') + c.name);
    return names.join(QStringLiteral(", "));
}

}  // namespace

namespace ClientSiteRepo {

const TableDef& table()
{
    return assignments().table();
}

SchemaRegistry::VersionStep depotAssignmentStep()
{
    // Only where the file holds both built-in rows and lacks the pair: a file whose depot rows were
    // deleted, or that has the pair already, is left as it is.
    const QString sql = QStringLiteral(
        "INSERT INTO client_site (client_code, site_code, cs_insemp, cs_insdate, cs_editemp, cs_editdate)"
        " SELECT ?, ?, 1, now(), 1, now()"
        " WHERE EXISTS (SELECT 1 FROM client WHERE client_code = ?) AND EXISTS (SELECT 1 FROM site WHERE site_code = ?)"
        " AND NOT EXISTS (SELECT 1 FROM client_site WHERE client_code = ? AND site_code = ?)");
    return {kDepotAssignedSince,
            {BoundStatement{sql, {kDepotClient, kDepotSite, kDepotClient, kDepotSite, kDepotClient, kDepotSite}}}};
}

std::vector<SiteAssignment> sitesForClient(qint64 officeCode, qint64 clientCode)
{
    const QString sql = QStringLiteral("SELECT ") + columnsOf(SiteRepo::table(), QStringLiteral("s"))
                        + QStringLiteral(", cs.client_code AS assigned_key FROM site s"
                                         " LEFT JOIN client_site cs ON cs.site_code = s.site_code AND cs.client_code = ?"
                                         " WHERE s.site_code > 1 AND s.office_code = ? ORDER BY s.site_code");
    Recordset rs;
    DBQuery(rs, sql, {clientCode, officeCode});
    std::vector<SiteAssignment> rows;
    rows.reserve(size_t(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext()) {
        const QVariant& assigned = rs.field("assigned_key");
        rows.push_back(SiteAssignment{SiteRepo::read(rs), assigned.isNull() ? 0 : assigned.toLongLong()});
    }
    CloseRecordset(rs);
    return rows;
}

std::vector<ClientAssignment> clientsForSite(qint64 officeCode, qint64 siteCode)
{
    const QString sql = QStringLiteral("SELECT ") + columnsOf(ClientRepo::table(), QStringLiteral("c"))
                        + QStringLiteral(", cs.site_code AS assigned_key FROM client c"
                                         " LEFT JOIN client_site cs ON cs.client_code = c.client_code AND cs.site_code = ?"
                                         " WHERE c.client_code > 1 AND c.office_code = ? ORDER BY c.client_code");
    Recordset rs;
    DBQuery(rs, sql, {siteCode, officeCode});
    std::vector<ClientAssignment> rows;
    rows.reserve(size_t(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext()) {
        const QVariant& assigned = rs.field("assigned_key");
        rows.push_back(ClientAssignment{ClientRepo::read(rs), assigned.isNull() ? 0 : assigned.toLongLong()});
    }
    CloseRecordset(rs);
    return rows;
}

bool isAssigned(qint64 clientCode, qint64 siteCode)
{
    return DBGetCount(QStringLiteral("client_site"), QStringLiteral("client_code = ? AND site_code = ?"), {clientCode, siteCode})
           > 0;
}

int assign(qint64 clientCode, qint64 siteCode)
{
    ClientSiteRow row{clientCode, siteCode, {}};
    try {
        assignments().insert(row);
    } catch (const AppError& error) {
        // The unique index on the pair: assigned already (by another window or PC).
        if (error.number() == DBError::kIntegrity)
            return 0;
        throw;
    }
    return 1;
}

int unassign(qint64 clientCode, qint64 siteCode)
{
    return DBExecute(QStringLiteral("DELETE FROM client_site WHERE client_code = ? AND site_code = ?"), {clientCode, siteCode},
                     DBExecOption::Raise | DBExecOption::NoMessage);
}

int movementCountAt(qint64 siteCode, qint64 clientCode)
{
    if (!SchemaRegistry::find(QStringLiteral("product_move")))
        return 0;
    return DBGetCount(QStringLiteral("product_move"),
                      BuiltInRows::CountedMovement(QStringLiteral("pmove_code"))
                          + QStringLiteral(" AND ((pmove_out_site = ? AND pmove_out_client = ?)"
                                           " OR (pmove_in_site = ? AND pmove_in_client = ?))"),
                      {siteCode, clientCode, siteCode, clientCode});
}

}  // namespace ClientSiteRepo
