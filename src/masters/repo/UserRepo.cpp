/*
 * Reads and writes the users in `local_user` through one list of columns paired with UserRow
 * members. Several queries select only the columns their caller needs, so the rows they return are
 * partly filled and not fit for saving. The checked saves, insertUser() and updateUser(), test the
 * login ID and write in one transaction, committed only on success. Deletion guards are derived
 * from the audit columns of the registered tables, and the first user's insert is only built here,
 * for the caller to run.
 */
#include "masters/repo/UserRepo.h"

#include "db/RowTable.h"

#include <QHash>
#include <algorithm>

#include "db/DBTransaction.h"
#include "db/SchemaRegistry.h"
#include "db/TextMatch.h"

namespace {

// Marks a copy of the column. manage_id and office_code use it, so updateUser() leaves their
// stored values as they are even when the row holds others.
ColumnDef insertOnly(ColumnDef column)
{
    column.insertOnly = true;
    return column;
}

// Created on first use and shared by all functions below. The values of the built-in row are SQL
// expressions: texts carry their own quotes, while now() and the random password are worked out by
// the engine when the row is made.
const RowTable<UserRow>& users()
{
    static const RowTable<UserRow> table{
        TableDef{QStringLiteral("local_user"),
                 QStringLiteral("local_"),
                 0,
                 {},
                 // One login ID, letter case aside, per user; rows without an ID (row 1) stay out.
                 {IndexDef{QStringLiteral("local_user_loginid"),
                           {QStringLiteral("UPPER(loginid)")},
                           true,
                           QStringLiteral("loginid <> ''"),
                           true}},
                 // Row 1 stands for no user; it has no login ID and a password that no entry matches.
                 {BuiltInRow{{{QStringLiteral("code"), QStringLiteral("1")},
                              {QStringLiteral("manage_id"), QStringLiteral("''")},
                              {QStringLiteral("loginid"), QStringLiteral("''")},
                              {QStringLiteral("loginpwd"), QStringLiteral("lower(hex(randomblob(32)))")},
                              {QStringLiteral("office_code"), QStringLiteral("1")},
                              {QStringLiteral("local_insemp"), QStringLiteral("1")},
                              {QStringLiteral("local_insdate"), QStringLiteral("now()")},
                              {QStringLiteral("local_editemp"), QStringLiteral("1")},
                              {QStringLiteral("local_editdate"), QStringLiteral("now()")}}}}},
        {{KeyColumn(QStringLiteral("code")), &UserRow::code},
         {insertOnly(TextColumn(QStringLiteral("manage_id"))), &UserRow::manage_id},
         {TextColumn(QStringLiteral("loginid")), &UserRow::loginid},
         {CaseTextColumn(QStringLiteral("loginpwd")), &UserRow::loginpwd},
         {insertOnly(IntegerColumn(QStringLiteral("office_code"), 1)), &UserRow::office_code},
         {TextColumn(QStringLiteral("local_name")), &UserRow::local_name},
         {TextColumn(QStringLiteral("local_serial")), &UserRow::local_serial},
         {TextColumn(QStringLiteral("local_tel1")), &UserRow::local_tel1},
         {TextColumn(QStringLiteral("local_tel2")), &UserRow::local_tel2},
         {TextColumn(QStringLiteral("local_tel3")), &UserRow::local_tel3},
         {TextColumn(QStringLiteral("local_hp")), &UserRow::local_hp},
         {TextColumn(QStringLiteral("local_email")), &UserRow::local_email},
         {TextColumn(QStringLiteral("local_postzip")), &UserRow::local_postzip},
         {TextColumn(QStringLiteral("local_addr1")), &UserRow::local_addr1},
         {TextColumn(QStringLiteral("local_addr2")), &UserRow::local_addr2},
         {TextColumn(QStringLiteral("local_birthday")), &UserRow::local_birthday},
         {TextColumn(QStringLiteral("local_memoryday")), &UserRow::local_memoryday},
         {TextColumn(QStringLiteral("local_bigo")), &UserRow::local_bigo}},
        &UserRow::audit};
    return table;
}

// Leaves out row 1, which is no real user. The business place is the first placeholder, so any
// value a caller adds behind this condition has to follow it in the list.
const QString kOfficeList = QStringLiteral("WHERE code > 1 AND office_code = ?");

// Both sides are upper-cased, so "kim" finds "KIM". The order by code makes first() pick the
// lowest code should several rows match.
const QString kByLoginId = QStringLiteral("WHERE UCASE(loginid) = UCASE(?) ORDER BY code");

std::optional<UserRow> first(const std::vector<UserRow>& rows)
{
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

}  // namespace

namespace UserRepo {

const TableDef& table()
{
    return users().table();
}

// Fills only code and loginpwd; comparing the password is left to the caller. Several rows can
// come back, for example for an empty ID, which matches the rows without one.
std::vector<UserRow> loginCandidates(const QString& loginId)
{
    return users().query(QStringLiteral("SELECT code, loginpwd FROM local_user ") + kByLoginId, {loginId});
}

// Fills only the code, name and business place. The password is not read, so it does not travel
// with the logged-in user.
std::optional<UserRow> loginUser(qint64 code)
{
    return first(users().query(QStringLiteral("SELECT code, local_name, office_code FROM local_user WHERE code = ?"), {code}));
}

// Looks the user up by ID alone; no password takes part, and the result says nothing about one.
std::optional<UserRow> firstLoginUser(const QString& loginId)
{
    return first(users().query(QStringLiteral("SELECT code, local_name, office_code FROM local_user ") + kByLoginId, {loginId}));
}

// Writes the text as given, so it must already be in its stored form. Only this column changes:
// the edit stamps stay, unlike with updateUser(). The options make a failure throw without showing
// a message.
int setStoredPassword(qint64 code, const QString& storedPassword)
{
    return DBExecute(QStringLiteral("UPDATE local_user SET loginpwd = ? WHERE code = ?"), {storedPassword, code},
                     DBExecOption::Raise | DBExecOption::NoMessage);
}

std::optional<UserRow> byKey(qint64 code)
{
    return users().byKey(code);
}

// Writes without the loginIdTaken() check and without a transaction of its own; insertUser() adds
// both.
qint64 insert(UserRow& row)
{
    return users().insert(row);
}

// Fills just the seven columns selected here; the other members, the password among them, are not
// read.
int listByOffice(qint64 officeCode, const std::function<void(const UserRow&)>& each)
{
    return users().forEach(QStringLiteral("SELECT code, loginid, local_name, local_tel1, local_email, local_birthday,"
                                          " local_memoryday FROM local_user ")
                               + kOfficeList + QStringLiteral(" ORDER BY code"),
                           {officeCode}, each);
}

std::vector<UserRow> listByOffice(qint64 officeCode)
{
    std::vector<UserRow> rows;
    listByOffice(officeCode, [&rows](const UserRow& row) { rows.push_back(row); });
    return rows;
}

int search(qint64 officeCode, const QString& text, const std::function<void(const UserRow&)>& each)
{
    // The parentheses keep the OR within the business place. Without them, AND would bind first
    // and a matching login ID would bring in users of every business place. The text is bound
    // twice, once for the name and once for the login ID.
    return users().forEach(QStringLiteral("SELECT code, local_name, loginid, local_tel1, local_hp FROM local_user ") + kOfficeList
                               + QStringLiteral(" AND (") + textmatch::ContainsLiteral(QStringLiteral("local_name"))
                               + QStringLiteral(" OR ") + textmatch::ContainsLiteral(QStringLiteral("loginid"))
                               + QStringLiteral(") ORDER BY code"),
                           {officeCode, text, text}, each);
}

std::vector<UserRow> search(qint64 officeCode, const QString& text)
{
    std::vector<UserRow> rows;
    search(officeCode, text, [&rows](const UserRow& row) { rows.push_back(row); });
    return rows;
}

// An empty ID never counts as taken, in line with the unique index, which leaves such rows out; so
// any number of users can go without one.
bool loginIdTaken(const QString& loginId, qint64 exceptCode)
{
    if (loginId.isEmpty())
        return false;
    // An update passes the user's own code, since an unchanged ID would otherwise clash with
    // itself. A new user has no code yet and passes 0.
    return DBGetCount(QStringLiteral("local_user"), QStringLiteral("UCASE(loginid) = UCASE(?) AND code <> ?"),
                      {loginId, exceptCode})
           > 0;
}

SaveResult insertUser(UserRow& row)
{
    // Opened before the check, so that the check and the insert belong to one transaction. The
    // return for a duplicate leaves it uncommitted.
    DBTransaction transaction;
    if (loginIdTaken(row.loginid, 0))
        return SaveResult::DuplicateLoginId;
    users().insert(row);
    transaction.commit();
    return SaveResult::Saved;
}

SaveResult updateUser(UserRow& row, bool keepPassword)
{
    DBTransaction transaction;
    // Read inside the transaction for two uses: to tell a deleted user from a duplicate ID, and to
    // supply the password to keep.
    const std::optional<UserRow> stored = users().byKey(row.code);
    if (!stored)
        return SaveResult::NotFound;
    if (loginIdTaken(row.loginid, row.code))
        return SaveResult::DuplicateLoginId;
    // The update writes loginpwd like any other column, so keeping the password means putting the
    // stored one into the row first; otherwise whatever the caller left there would replace it.
    // The caller's row is changed too. With keepPassword false the row must already hold the
    // password in its stored form.
    if (keepPassword)
        row.loginpwd = stored->loginpwd;
    // No row changed means the user is not there to save, and is reported like a failed lookup.
    if (users().update(row) <= 0)
        return SaveResult::NotFound;
    transaction.commit();
    return SaveResult::Saved;
}

// Deletes without asking inUseGuards(); running them first is up to the caller.
int remove(qint64 code)
{
    return users().remove(code);
}

QString guardLabel(const QString& table)
{
    // The registers as the refusal names them, by table.
    static const QHash<QString, QString> labels{
        {QStringLiteral("account"), QStringLiteral("현금출납장")},
        {QStringLiteral("bill_detail"), QStringLiteral("전표")},
        {QStringLiteral("bill_master"), QStringLiteral("전표")},
        {QStringLiteral("client"), QStringLiteral("거래처")},
        {QStringLiteral("client_site"), QStringLiteral("현장")},
        {QStringLiteral("house"), QStringLiteral("입출고")},
        {QStringLiteral("local_user"), QStringLiteral("사용자")},
        {QStringLiteral("office"), QStringLiteral("사업장")},
        {QStringLiteral("product"), QStringLiteral("물품관리")},
        {QStringLiteral("product_info"), QStringLiteral("물품이력")},
        {QStringLiteral("product_log"), QStringLiteral("물품정보")},
        {QStringLiteral("product_move"), QStringLiteral("물품이동")},
        {QStringLiteral("product_move_log"), QStringLiteral("물품이동")},
        {QStringLiteral("repair"), QStringLiteral("수리")},
        {QStringLiteral("site"), QStringLiteral("현장")},
    };
    // The keys are lower case, so the name is lowered before the lookup: "Site" gives "현장". A
    // table without a label is shown by its own name, as given.
    return labels.value(table.toLower(), table);
}

// Built from the registry rather than from a fixed list, so a newly registered table with user
// columns is guarded without a change here. It needs an entry in guardLabel() only to be named in
// Korean.
std::vector<InUseGuard> inUseGuards()
{
    std::vector<InUseGuard> guards;
    for (const SchemaRegistry::UserColumn& c : SchemaRegistry::auditUserColumns())
        guards.push_back({c.table, c.column, guardLabel(c.table)});
    // By table name; the registry lists a table's insert column before its edit column.
    std::stable_sort(guards.begin(), guards.end(),
                     [](const InUseGuard& a, const InUseGuard& b) { return a.table.compare(b.table, Qt::CaseInsensitive) < 0; });
    return guards;
}

BoundStatement firstUserInsert(const FirstUser& user)
{
    // The seven placeholders take the values in order, with now() filling both dates. The key is
    // left to the database. Both stamps name user 1, the built-in row. For the ID "kim" and an
    // empty name the row gets the login ID "KIM" and the name "kim".
    return {QStringLiteral("INSERT INTO local_user (manage_id, loginid, loginpwd, office_code, local_name,"
                           " local_insemp, local_insdate, local_editemp, local_editdate)"
                           " VALUES (?, ?, ?, ?, ?, ?, now(), ?, now())"),
            {QStringLiteral("01"), user.loginId.toUpper(), user.storedPassword, 1, user.name.isEmpty() ? user.loginId : user.name,
             1, 1}};
}

}  // namespace UserRepo
