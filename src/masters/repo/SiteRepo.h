#pragma once
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "db/InUseGuard.h"
#include "db/TableDef.h"
#include "masters/rows/SiteRow.h"

/// The site table `site` (construction sites): its declaration and every statement on it. Texts reach
/// the statements as values and are stored as given. Failures throw AppError and show nothing (the
/// repository convention of db/modMDB_Func.h).
///
/// The visible site code `site_serial` is unique over all business places: the save checks it and
/// writes the row in one write transaction (BEGIN IMMEDIATE, so no other PC writes in between), and a
/// unique index on the non-empty codes backs the check. Automatic codes are the ten-digit series
/// "0000000001" ... "9999999999", drawn inside that transaction.
namespace SiteRepo {

/// The table's declaration: the built-in rows 1 ("없음", no code) and 2 ("중기사업소", code "0000000000")
/// of business place 1; the unique index on the non-empty codes, which the automatic series also seeks
/// by.
const TableDef& table();

/// The sites of a business place as the site list shows them: key above 1, the name containing the
/// text anywhere (a LIKE pattern "%" + text + "%", the text as typed, its wildcard characters acting
/// as such; an empty text matches every name), the hidden ones only with includeHidden; ordered by
/// name, then key. Only the name is searched. The first form hands the rows one at a time to each and
/// returns their number.
int list(qint64 officeCode, const QString& nameContains, bool includeHidden, const std::function<void(const SiteRow&)>& each);
std::vector<SiteRow> list(qint64 officeCode, const QString& nameContains, bool includeHidden);

/// The sites of a business place as the site search window offers them: key above 1, not hidden, the
/// name containing the text (as list()), in key order. The first form hands the rows one at a time to
/// each and returns their number.
int search(qint64 officeCode, const QString& text, const std::function<void(const SiteRow&)>& each);
std::vector<SiteRow> search(qint64 officeCode, const QString& text);

/// The row a row set stands on, read by column name (columns the query did not select stay empty):
/// for the joins of the assignment table (ClientSiteRepo).
SiteRow read(const Recordset& rs);

/// Every column of a site, whatever its business place; nullopt when there is none.
std::optional<SiteRow> byKey(qint64 code);

/// True when a site other than exceptKey (left out only when above 1) has the code, over all business
/// places; codes compare without regard to letter case.
bool serialExists(const QString& serial, qint64 exceptKey);

/// The next automatic code: the greatest stored code of exactly ten digits plus one, with leading
/// zeros ("0000000001" when there is none); codes of other lengths or with other characters neither
/// count nor block it. nullopt when the series is full ("9999999999" is stored). Not reserved: a save
/// draws its own code in its transaction.
std::optional<QString> nextSerial();

/// What a save did.
enum class SaveResult {
    /// The row is written (and its code, key and stamps are those stored).
    Saved,
    /// The update changed no row (the site is gone); nothing was written.
    NotChanged,
    /// An automatic code was asked for and the series is full; nothing was written.
    SerialExhausted,
    /// Another site has the code; nothing was written.
    DuplicateSerial,
    /// The code is empty; nothing was written.
    EmptySerial,
};

/// Saves a new site (the key is left aside) in one write transaction: with autoSerial the next code
/// of the series becomes row.site_serial, then the code is checked against every site and the row
/// inserted with office_code = the logged-in user's business place (g_nOfficeCode) and the audit
/// stamps of the logged-in user (g_nUserCode) and the database's time; row.site_code becomes the new
/// key. Throws AppError, with nothing written, when the transaction or a statement fails.
SaveResult insert(SiteRow& row, bool autoSerial);

/// Saves a changed site by its key in one write transaction, as insert() does: the code (drawn anew
/// with autoSerial; the site's old code counts in the series) is checked against every other site,
/// then every field but office_code is written with the edit stamps of the logged-in user; the insert
/// stamps stay.
SaveResult update(SiteRow& row, bool autoSerial);

/// Deletes a site by key; the rows deleted (0 when it is gone). Runs no guard: the list window runs
/// inUseGuards() first, in the same transaction.
int remove(qint64 code);

/// The in-use guards of a site's deletion in their order (vouchers, assignments, the older in/out
/// table, the second goods register, movements, the movement log), those on registered tables only
/// (MasterGuards::registeredOnly).
std::vector<InUseGuard> inUseGuards();

/// The keys of the built-in sites, which are never deleted: 1 and 2.
QList<qint64> builtInKeys();

}  // namespace SiteRepo
