#include "bills/repo/AccountRepo.h"

#include "db/modMDB_Func.h"

namespace {

const RowTable<AccountRow>& entries()
{
    static const RowTable<AccountRow> table{
        TableDef{QStringLiteral("account"),
                 QStringLiteral("account_"),
                 0,
                 {},
                 // The cost records check their kind against the item names.
                 {IndexDef{QStringLiteral("account_name_index"), {QStringLiteral("account_name")}, false, QString()}},
                 // Row 1 stands for no entry.
                 {BuiltInRow{{{QStringLiteral("account_code"), QStringLiteral("1")},
                              {QStringLiteral("account_insemp"), QStringLiteral("1")},
                              {QStringLiteral("account_insdate"), QStringLiteral("now()")},
                              {QStringLiteral("account_editemp"), QStringLiteral("1")},
                              {QStringLiteral("account_editdate"), QStringLiteral("now()")}}}}},
        {{KeyColumn(QStringLiteral("account_code")), &AccountRow::account_code},
         {TextColumn(QStringLiteral("account_date")), &AccountRow::account_date},
         {TextColumn(QStringLiteral("account_check")), &AccountRow::account_check},
         {TextColumn(QStringLiteral("account_name")), &AccountRow::account_name},
         {DoubleColumn(QStringLiteral("account_price")), &AccountRow::account_price},
         {TextColumn(QStringLiteral("account_bigo")), &AccountRow::account_bigo}},
        &AccountRow::audit};
    return table;
}

}  // namespace

namespace AccountRepo {

const TableDef& table()
{
    return entries().table();
}

qint64 insert(AccountRow& row)
{
    return entries().insert(row);
}

qint32 itemNameCount(const QString& itemName)
{
    return DBGetCount(QStringLiteral("account"), QStringLiteral("account_code > 1 AND account_name = ?"), {itemName});
}

}  // namespace AccountRepo
