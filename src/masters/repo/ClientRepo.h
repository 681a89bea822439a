#pragma once
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "db/InUseGuard.h"
#include "db/TableDef.h"
#include "masters/rows/ClientRow.h"

/// The client table `client` (partner firms): its declaration and every statement on it. Texts reach
/// the statements as values and are stored as given. Failures throw AppError and show nothing (the
/// repository convention of db/modMDB_Func.h).
namespace ClientRepo {

/// The table's declaration, with the built-in rows 1 ("없음") and 2 ("중기사업소") of business place 1.
const TableDef& table();

/// The clients of a business place as the client list shows them: key above 1, the name containing
/// the text anywhere (a LIKE pattern "%" + text + "%", the text as typed, its wildcard characters
/// acting as such; an empty text matches every name), in key order. The alias is not searched. The
/// first form hands the rows one at a time to each and returns their number.
int list(qint64 officeCode, const QString& nameContains, const std::function<void(const ClientRow&)>& each);
std::vector<ClientRow> list(qint64 officeCode, const QString& nameContains);

/// The clients of a business place as the client search window offers them: key above 1, the name or
/// the alias containing the text (as list()), in key order. With siteFilter above 1 only the clients
/// assigned to that site (`client_site`); 1, 0 or a negative value filter nothing. The first form
/// hands the rows one at a time to each and returns their number.
int search(qint64 officeCode, const QString& text, qint64 siteFilter, const std::function<void(const ClientRow&)>& each);
std::vector<ClientRow> search(qint64 officeCode, const QString& text, qint64 siteFilter);

/// The row a row set stands on, read by column name (columns the query did not select stay empty):
/// for the joins of the assignment table (ClientSiteRepo).
ClientRow read(const Recordset& rs);

/// Every column of a client, whatever its business place; nullopt when there is none.
std::optional<ClientRow> byKey(qint64 code);

/// Inserts a client: office_code becomes the logged-in user's business place (g_nOfficeCode), the
/// audit stamps the logged-in user (g_nUserCode) and the database's time; the row's key becomes the
/// new one, which is returned.
qint64 insert(ClientRow& row);

/// Saves a changed client by its key: every field but office_code, with the edit stamps of the
/// logged-in user; the insert stamps stay. Returns the rows changed (0 when the client is gone).
int update(ClientRow& row);

/// Deletes a client by key; the rows deleted (0 when it is gone). Runs no guard: the list window runs
/// inUseGuards() first, in the same transaction.
int remove(qint64 code);

/// The in-use guards of a client's deletion in their order (repairs, vouchers, assignments, the older
/// in/out table, the second goods register, movements, the movement log), those on registered tables
/// only (MasterGuards::registeredOnly).
std::vector<InUseGuard> inUseGuards();

/// The keys of the built-in clients, which are never deleted: 1 and 2.
QList<qint64> builtInKeys();

}  // namespace ClientRepo
