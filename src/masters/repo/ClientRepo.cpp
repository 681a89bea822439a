/*
 * Maps client rows to the `client` table through one shared RowTable, which supplies the column
 * list, the row reading and the key-based statements. The two queries add their own WHERE text to
 * its SELECT and pass user input as bound values, in the order of the placeholders. Their vector
 * forms merely collect what the callback forms deliver. Deletion is split up: the guards and
 * built-in keys are only reported here, and the caller has to consult them before calling
 * remove().
 */
#include "masters/repo/ClientRepo.h"

#include "core/AppState.h"
#include "db/RowTable.h"
#include "db/TextMatch.h"
#include "masters/repo/MasterGuards.h"

namespace {

using Field = RowTable<ClientRow>::Field;

// Ties a column name to the member that holds it. The text members share one type, so a name
// paired with the wrong member still compiles and would read and write the wrong column.
Field text(const char* name, QString ClientRow::*member)
{
    return {TextColumn(QString::fromLatin1(name)), member};
}

// Takes the definition by value, so the flag is set on a copy. The flagged column is written when
// a row is inserted and left out of updates.
ColumnDef insertOnly(ColumnDef column)
{
    column.insertOnly = true;
    return column;
}

// The values are SQL expressions rather than bound data: now() stands bare, while the name brings
// its own quotes, so an apostrophe inside a name would end the literal early. The name is decoded
// as UTF-8 because it is Korean; the code is plain ASCII digits.
BuiltInRow builtIn(const char* code, const char* name)
{
    return BuiltInRow{{{QStringLiteral("client_code"), QString::fromLatin1(code)},
                       {QStringLiteral("office_code"), QStringLiteral("1")},
                       {QStringLiteral("client_name"), QStringLiteral("'") + QString::fromUtf8(name) + QStringLiteral("'")},
                       {QStringLiteral("client_insemp"), QStringLiteral("1")},
                       {QStringLiteral("client_insdate"), QStringLiteral("now()")},
                       {QStringLiteral("client_editemp"), QStringLiteral("1")},
                       {QStringLiteral("client_editdate"), QStringLiteral("now()")}}};
}

const RowTable<ClientRow>& clients()
{
    // Built on the first call and kept until the program ends, so the references handed out by
    // clients() and table() stay valid.
    static const RowTable<ClientRow> table{
        TableDef{QStringLiteral("client"),
                 QStringLiteral("client_"),
                 0,
                 {},
                 {},
                 // 1 stands for no client; 2 is the company's own depot.
                 {builtIn("1", "없음"), builtIn("2", "중기사업소")}},
        {{KeyColumn(QStringLiteral("client_code")), &ClientRow::client_code},
         {insertOnly(IntegerColumn(QStringLiteral("office_code"), 1)), &ClientRow::office_code},
         text("client_empname", &ClientRow::client_empname),
         text("client_name", &ClientRow::client_name),
         text("client_alias", &ClientRow::client_alias),
         text("client_serial", &ClientRow::client_serial),
         text("client_ceo", &ClientRow::client_ceo),
         text("client_uptae", &ClientRow::client_uptae),
         text("client_jongmok", &ClientRow::client_jongmok),
         text("client_tel1", &ClientRow::client_tel1),
         text("client_tel2", &ClientRow::client_tel2),
         text("client_tel3", &ClientRow::client_tel3),
         text("client_fax", &ClientRow::client_fax),
         text("client_postzip", &ClientRow::client_postzip),
         text("client_addr1", &ClientRow::client_addr1),
         text("client_addr2", &ClientRow::client_addr2),
         text("client_bigo", &ClientRow::client_bigo)},
        &ClientRow::audit};
    return table;
}

}  // namespace

namespace ClientRepo {

const TableDef& table()
{
    return clients().table();
}

int list(qint64 officeCode, const QString& nameContains, const std::function<void(const ClientRow&)>& each)
{
    // The values follow the placeholders: the office code first, then the text for the name match.
    return clients().forEach(clients().selectSql(QStringLiteral("WHERE client_code > 1 AND office_code = ? AND ")
                                                 + textmatch::ContainsLiteral(QStringLiteral("client_name"))
                                                 + QStringLiteral(" ORDER BY client_code")),
                             {officeCode, nameContains}, each);
}

std::vector<ClientRow> list(qint64 officeCode, const QString& nameContains)
{
    std::vector<ClientRow> rows;
    // The three-argument call picks the callback form. Each row is copied, since the callback only
    // gets a reference to it.
    list(officeCode, nameContains, [&rows](const ClientRow& row) { rows.push_back(row); });
    return rows;
}

int search(qint64 officeCode, const QString& text, qint64 siteFilter, const std::function<void(const ClientRow&)>& each)
{
    // The parentheses matter because AND binds tighter than OR: without them an alias match would
    // also let in client 1 and clients of other business places.
    QString where = QStringLiteral("WHERE client_code > 1 AND office_code = ? AND (")
                    + textmatch::ContainsLiteral(QStringLiteral("client_name")) + QStringLiteral(" OR ")
                    + textmatch::ContainsLiteral(QStringLiteral("client_alias")) + QStringLiteral(")");
    // The text is bound twice, once for the name and once for the alias.
    QVariantList values{officeCode, text, text};
    // Key 1 counts as no site, like 0. With siteFilter 5 the condition is appended and the values
    // become office, text, text, 5, so condition and value must be added together. The subquery
    // keeps client_site out of the outer FROM, where a join would make the bare client_code
    // ambiguous.
    if (siteFilter > 1) {
        where += QStringLiteral(" AND client_code IN (SELECT client_code FROM client_site WHERE site_code = ?)");
        values.append(siteFilter);
    }
    return clients().forEach(clients().selectSql(where + QStringLiteral(" ORDER BY client_code")), values, each);
}

std::vector<ClientRow> search(qint64 officeCode, const QString& text, qint64 siteFilter)
{
    std::vector<ClientRow> rows;
    search(officeCode, text, siteFilter, [&rows](const ClientRow& row) { rows.push_back(row); });
    return rows;
}

ClientRow read(const Recordset& rs)
{
    return clients().read(rs);
}

std::optional<ClientRow> byKey(qint64 code)
{
    return clients().byKey(code);
}

qint64 insert(ClientRow& row)
{
    // Overwrites whatever the caller put in the row, and the caller's own object shows the change.
    // Later updates skip this column, so the business place is fixed here.
    row.office_code = g_nOfficeCode;
    return clients().insert(row);
}

int update(ClientRow& row)
{
    return clients().update(row);
}

int remove(qint64 code)
{
    return clients().remove(code);
}

std::vector<InUseGuard> inUseGuards()
{
    // Tables that record both ends of a movement need two entries, one for the out column and one
    // for the in column; dropping either would miss clients used only on that side.
    static const std::vector<InUseGuard> guards{
        {QStringLiteral("repair"), QStringLiteral("client_code"), QStringLiteral("수리")},
        {QStringLiteral("bill_master"), QStringLiteral("billm_out_client_code"), QStringLiteral("전표")},
        {QStringLiteral("bill_master"), QStringLiteral("billm_in_client_code"), QStringLiteral("전표")},
        {QStringLiteral("client_site"), QStringLiteral("client_code"), QStringLiteral("거래처-현장")},
        {QStringLiteral("house"), QStringLiteral("house_out_client_code"), QStringLiteral("입출고")},
        {QStringLiteral("house"), QStringLiteral("house_in_client_code"), QStringLiteral("입출고")},
        {QStringLiteral("product_info"), QStringLiteral("client_code"), QStringLiteral("물품관리")},
        {QStringLiteral("product_move"), QStringLiteral("pmove_out_client"), QStringLiteral("물품이동")},
        {QStringLiteral("product_move"), QStringLiteral("pmove_in_client"), QStringLiteral("물품이동")},
        {QStringLiteral("product_move_log"), QStringLiteral("pmove_out_client"), QStringLiteral("물품이동")},
        {QStringLiteral("product_move_log"), QStringLiteral("pmove_in_client"), QStringLiteral("물품이동")},
    };
    // Only the full list is static. Filtering on each call means that a table registered after the
    // first call is still taken into account.
    return MasterGuards::registeredOnly(guards);
}

QList<qint64> builtInKeys()
{
    // Client 2 passes the key filter of list() and search() and so can appear in them, which is
    // why callers need this list besides that filter.
    return {1, 2};
}

}  // namespace ClientRepo
