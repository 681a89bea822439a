/*
 * Builds the statements on `site` from one list that pairs columns with SiteRow members, so
 * reading, writing and the declaration share the same columns. The queries add their own WHERE and
 * ORDER BY to the generated select and hand the rows to a callback or collect them. Both kinds of
 * save run through save(), which opens the transaction and calls write() to draw, check and store
 * the code in that order. Only a result of Saved is committed; otherwise the caller's row is put
 * back.
 */
#include "masters/repo/SiteRepo.h"

#include "core/AppState.h"
#include "core/DecimalDigits.h"
#include "db/DBErrors.h"
#include "db/DBTransaction.h"
#include "db/RowTable.h"
#include "db/TextMatch.h"
#include "masters/repo/MasterGuards.h"

namespace {

using Field = RowTable<SiteRow>::Field;

// nextSerial() also writes this length into its SQL, as LENGTH = 10 and as the two ten-digit
// bounds, so they have to change together.
constexpr int kSerialLength = 10;

Field text(const char* name, QString SiteRow::*member)
{
    return {TextColumn(QString::fromLatin1(name)), member};
}

// Works on its own copy of the column. For office_code the flag means that an update leaves the
// stored business place alone, whatever the row carries.
ColumnDef insertOnly(ColumnDef column)
{
    column.insertOnly = true;
    return column;
}

/// The hidden flag: a one-byte number, 0 or 1, never null; files of schema versions below 3 get it
/// from the upgrade's version step.
ColumnDef hiddenColumn()
{
    ColumnDef column = IntegerColumn(QStringLiteral("hidden"), 0);
    column.type = ColumnType::TinyInt;
    column.notNull = true;
    column.sinceVersion = 3;
    return column;
}

// The values are SQL expressions, not plain texts: now() is run by the engine, and the name and
// code get their quotes here. An empty serial thus becomes '' rather than nothing. Neither text
// may contain an apostrophe, since none is doubled.
BuiltInRow builtIn(const char* code, const char* name, const char* serial)
{
    return BuiltInRow{{{QStringLiteral("site_code"), QString::fromLatin1(code)},
                       {QStringLiteral("office_code"), QStringLiteral("1")},
                       {QStringLiteral("site_name"), QStringLiteral("'") + QString::fromUtf8(name) + QStringLiteral("'")},
                       {QStringLiteral("site_serial"), QStringLiteral("'") + QString::fromLatin1(serial) + QStringLiteral("'")},
                       {QStringLiteral("site_insemp"), QStringLiteral("1")},
                       {QStringLiteral("site_insdate"), QStringLiteral("now()")},
                       {QStringLiteral("site_editemp"), QStringLiteral("1")},
                       {QStringLiteral("site_editdate"), QStringLiteral("now()")}}};
}

// Built once, on the first call, and shared by every function here. A new column needs a member in
// SiteRow and a pair in this list; the select, insert and update then follow from it.
const RowTable<SiteRow>& sites()
{
    static const RowTable<SiteRow> table{
        TableDef{QStringLiteral("site"),
                 QStringLiteral("site_"),
                 0,
                 {},
                 // The codes are unique; "없음" and rows saved without a code hold "".
                 {IndexDef{QStringLiteral("site_serial_unique"),
                           {QStringLiteral("site_serial")},
                           true,
                           QStringLiteral("site_serial <> ''")}},
                 // 1 stands for no site; 2 is the company's own depot, listed and edited like any site, so it
                 // carries a code: the one below the automatic series, which still starts at 0000000001.
                 {builtIn("1", "없음", ""), builtIn("2", "중기사업소", "0000000000")}},
        {{KeyColumn(QStringLiteral("site_code")), &SiteRow::site_code},
         {insertOnly(IntegerColumn(QStringLiteral("office_code"), 1)), &SiteRow::office_code},
         text("site_empname", &SiteRow::site_empname),
         text("site_name", &SiteRow::site_name),
         text("site_serial", &SiteRow::site_serial),
         text("site_headoffice", &SiteRow::site_headoffice),
         text("site_captain", &SiteRow::site_captain),
         text("site_tel1", &SiteRow::site_tel1),
         text("site_tel2", &SiteRow::site_tel2),
         text("site_tel3", &SiteRow::site_tel3),
         text("site_tel4", &SiteRow::site_tel4),
         text("site_tel5", &SiteRow::site_tel5),
         text("site_fax", &SiteRow::site_fax),
         text("site_postzip", &SiteRow::site_postzip),
         text("site_addr1", &SiteRow::site_addr1),
         text("site_addr2", &SiteRow::site_addr2),
         text("site_opendate", &SiteRow::site_opendate),
         text("site_closedate", &SiteRow::site_closedate),
         text("site_bigo", &SiteRow::site_bigo),
         {hiddenColumn(), &SiteRow::hidden}},
        &SiteRow::audit};
    return table;
}

/// "site_name contains the typed text", matched literally.
QString siteNameContains()
{
    // The condition holds one placeholder. Callers put it after the one for office_code, so their
    // value lists give the business place first and the text second.
    return textmatch::ContainsLiteral(QStringLiteral("site_name"));
}

/// Draws the code and writes the row inside the caller's transaction.
SiteRepo::SaveResult write(SiteRow& row, bool isNew, bool autoSerial)
{
    // The draw comes before the checks, so a drawn code passes through the same tests as a typed
    // one. A full series returns before the row is touched.
    if (autoSerial) {
        const std::optional<QString> serial = SiteRepo::nextSerial();
        if (!serial)
            return SiteRepo::SaveResult::SerialExhausted;
        row.site_serial = *serial;
    }
    if (row.site_serial.isEmpty())
        return SiteRepo::SaveResult::EmptySerial;
    // A new row passes 0, so a key left in it from earlier use excludes no site from the check. An
    // update passes its own key; without that, saving a site with its code unchanged would count
    // as a duplicate of itself.
    if (SiteRepo::serialExists(row.site_serial, isNew ? 0 : row.site_code))
        return SiteRepo::SaveResult::DuplicateSerial;
    try {
        if (isNew) {
            // Overwrites whatever business place the caller left in the row. This is done for
            // inserts only, as the column is never updated.
            row.office_code = g_nOfficeCode;
            sites().insert(row);
        } else if (sites().update(row) <= 0) {
            return SiteRepo::SaveResult::NotChanged;
        }
    } catch (const AppError& error) {
        // The unique index refused a code that the check above did not see.
        if (error.number() == DBError::kIntegrity)
            return SiteRepo::SaveResult::DuplicateSerial;
        // Any other failure goes up to save(), which restores the row before passing it on.
        throw;
    }
    return SiteRepo::SaveResult::Saved;
}

SiteRepo::SaveResult save(SiteRow& row, bool isNew, bool autoSerial)
{
    // Taken before write() runs, because write() changes the code and business place in the
    // caller's row even when the save fails later.
    const SiteRow typed = row;
    DBTransaction transaction;
    SiteRepo::SaveResult result;
    try {
        result = write(row, isNew, autoSerial);
    } catch (const AppError&) {
        // After an error the whole row goes back, a drawn code included, so that a repeated save
        // starts from what was typed.
        row = typed;
        throw;
    }
    if (result != SiteRepo::SaveResult::Saved) {
        // Nothing is written: the row keeps what was typed, a code drawn for it aside.
        const QString drawn = row.site_serial;
        // With autoSerial, a row typed with an empty code for which "0000000123" was drawn comes
        // back with that code and all else as typed. When the series was full nothing was drawn,
        // so the typed code simply returns.
        row = typed;
        if (autoSerial)
            row.site_serial = drawn;
        return result;
    }
    // Reached only for Saved. The other ways out leave the transaction uncommitted.
    transaction.commit();
    return result;
}

}  // namespace

namespace SiteRepo {

const TableDef& table()
{
    return sites().table();
}

int list(qint64 officeCode, const QString& nameContains, bool includeHidden, const std::function<void(const SiteRow&)>& each)
{
    // Key 1 stands for no site and is left out; the depot with key 2 passes this test and is
    // listed.
    QString where = QStringLiteral("WHERE site_code > 1 AND office_code = ? AND ") + siteNameContains();
    if (!includeHidden)
        where += QStringLiteral(" AND hidden = 0");
    // The key settles the order of sites with the same name, so repeated calls list them alike.
    return sites().forEach(sites().selectSql(where + QStringLiteral(" ORDER BY site_name, site_code")),
                           {officeCode, nameContains}, each);
}

std::vector<SiteRow> list(qint64 officeCode, const QString& nameContains, bool includeHidden)
{
    std::vector<SiteRow> rows;
    list(officeCode, nameContains, includeHidden, [&rows](const SiteRow& row) { rows.push_back(row); });
    return rows;
}

int search(qint64 officeCode, const QString& text, const std::function<void(const SiteRow&)>& each)
{
    return sites().forEach(sites().selectSql(QStringLiteral("WHERE site_code > 1 AND office_code = ? AND ") + siteNameContains()
                                             + QStringLiteral(" AND hidden = 0 ORDER BY site_code")),
                           {officeCode, text}, each);
}

std::vector<SiteRow> search(qint64 officeCode, const QString& text)
{
    std::vector<SiteRow> rows;
    search(officeCode, text, [&rows](const SiteRow& row) { rows.push_back(row); });
    return rows;
}

SiteRow read(const Recordset& rs)
{
    return sites().read(rs);
}

std::optional<SiteRow> byKey(qint64 code)
{
    return sites().byKey(code);
}

bool serialExists(const QString& serial, qint64 exceptKey)
{
    // "site_serial <> ''" lets the engine seek the code in the unique index of the non-empty codes.
    QString condition =
        serial.isEmpty() ? QStringLiteral("site_serial = ?") : QStringLiteral("site_serial = ? AND site_serial <> ''");
    QVariantList values{serial};
    // The key is appended after the code, in the order of the placeholders. serialExists("A-1", 5)
    // binds "A-1" and 5; with 0 or 1 as the key only "A-1" is bound and no site is left out.
    if (exceptKey > 1) {
        condition += QStringLiteral(" AND site_code <> ?");
        values.append(exceptKey);
    }
    return DBGetCount(QStringLiteral("site"), condition, values) > 0;
}

// MAX compares texts here, which gives the greatest number only because the conditions admit
// nothing but ten-digit codes with leading zeros. Without them a code such as "A-1" would sort
// above every digit and end the series.
std::optional<QString> nextSerial()
{
    // "site_serial <> ''" lets the engine seek the greatest code in the unique index.
    const QString greatest = DBGetValue(QStringLiteral("SELECT MAX(site_serial) FROM site WHERE site_serial <> ''"
                                                       " AND site_serial BETWEEN '0000000000' AND '9999999999'"
                                                       " AND LENGTH(site_serial) = 10 AND site_serial NOT GLOB '*[^0-9]*'"))
                                 .toString();
    // MAX over no rows is null and reads as an empty text. While the depot keeps "0000000000" this
    // case does not arise: the first code then comes from adding one to that.
    if (greatest.isEmpty())
        return QString(kSerialLength - 1, QLatin1Char('0')) + QLatin1Char('1');
    // The sum is made on the digits as text, which keeps the leading zeros: "0000000099" gives
    // "0000000100". "9999999999" grows to eleven digits, and that length is how the full series is
    // noticed.
    const QString next = DecimalDigits::plusOne(greatest);
    if (next.size() > kSerialLength)
        return std::nullopt;
    return next;
}

SaveResult insert(SiteRow& row, bool autoSerial)
{
    return save(row, true, autoSerial);
}

SaveResult update(SiteRow& row, bool autoSerial)
{
    return save(row, false, autoSerial);
}

// Deleting the site with the greatest ten-digit code frees that code: nextSerial() looks at stored
// rows only and may draw it again.
int remove(qint64 code)
{
    return sites().remove(code);
}

// A table that names both a source and a destination site has a guard for each column, under one
// label, so a site used on either side is found.
std::vector<InUseGuard> inUseGuards()
{
    static const std::vector<InUseGuard> guards{
        {QStringLiteral("bill_master"), QStringLiteral("billm_out_site_code"), QStringLiteral("전표")},
        {QStringLiteral("bill_master"), QStringLiteral("billm_in_site_code"), QStringLiteral("전표")},
        {QStringLiteral("client_site"), QStringLiteral("site_code"), QStringLiteral("거래처-현장")},
        {QStringLiteral("house"), QStringLiteral("house_out_site_code"), QStringLiteral("입출고")},
        {QStringLiteral("house"), QStringLiteral("house_in_site_code"), QStringLiteral("입출고")},
        {QStringLiteral("product_info"), QStringLiteral("site_code"), QStringLiteral("물품정보")},
        {QStringLiteral("product_move"), QStringLiteral("pmove_out_site"), QStringLiteral("물품이동")},
        {QStringLiteral("product_move"), QStringLiteral("pmove_in_site"), QStringLiteral("물품이동")},
        {QStringLiteral("product_move_log"), QStringLiteral("pmove_out_site"), QStringLiteral("물품이동")},
        {QStringLiteral("product_move_log"), QStringLiteral("pmove_in_site"), QStringLiteral("물품이동")},
    };
    // The full list is built once, but the filter runs at every call and so follows the tables
    // registered at that time.
    return MasterGuards::registeredOnly(guards);
}

// These are the keys given to builtIn() in sites(); a further built-in row has to be added in both
// places.
QList<qint64> builtInKeys()
{
    return {1, 2};
}

}  // namespace SiteRepo
