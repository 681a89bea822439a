#include "masters/repo/UserRepo.h"

#include "db/RowTable.h"

namespace {

ColumnDef insertOnly(ColumnDef column)
{
    column.insertOnly = true;
    return column;
}

const RowTable<UserRow>& users()
{
    static const RowTable<UserRow> table{
        TableDef{QStringLiteral("local_user"),
                 QStringLiteral("local_"),
                 0,
                 {},
                 {},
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
         {TextColumn(QStringLiteral("manage_id")), &UserRow::manage_id},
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

std::vector<UserRow> loginCandidates(const QString& loginId)
{
    return users().query(QStringLiteral("SELECT code, loginpwd FROM local_user ") + kByLoginId, {loginId});
}

std::optional<UserRow> loginUser(qint64 code)
{
    return first(users().query(QStringLiteral("SELECT code, local_name, office_code FROM local_user WHERE code = ?"), {code}));
}

std::optional<UserRow> firstLoginUser(const QString& loginId)
{
    return first(users().query(QStringLiteral("SELECT code, local_name, office_code FROM local_user ") + kByLoginId, {loginId}));
}

int setStoredPassword(qint64 code, const QString& storedPassword)
{
    return DBExecute(QStringLiteral("UPDATE local_user SET loginpwd = ? WHERE code = ?"), {storedPassword, code},
                     DBExecOption::Raise | DBExecOption::NoMessage);
}

std::optional<UserRow> byKey(qint64 code)
{
    return users().byKey(code);
}

qint64 insert(UserRow& row)
{
    return users().insert(row);
}

BoundStatement firstUserInsert(const FirstUser& user)
{
    return {QStringLiteral("INSERT INTO local_user (manage_id, loginid, loginpwd, office_code, local_name,"
                           " local_insemp, local_insdate, local_editemp, local_editdate)"
                           " VALUES (?, ?, ?, ?, ?, ?, now(), ?, now())"),
            {QStringLiteral("01"), user.loginId.toUpper(), user.storedPassword, 1,
             user.name.isEmpty() ? user.loginId : user.name, 1, 1}};
}

}  // namespace UserRepo
