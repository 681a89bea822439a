#include "movements/repo/GoodsChangeRepo.h"

#include "db/TableChanges.h"

namespace {

/// Rows whose goods a trigger stamps: the goods' column as the SELECT names it, the FROM clause (none for the
/// trigger's own row) and the condition that finds them.
struct Rows {
    QString code;
    QString from;
    QString where;
};

/// Stamps the goods of `rows` with the next number, where there are any. A row without goods changes no
/// goods' figures.
QString stamp(const Rows& rows)
{
    const QString any =
        rows.from.isEmpty() ? rows.where : QStringLiteral("EXISTS (SELECT 1%1 WHERE %2)").arg(rows.from, rows.where);
    return TableChanges::nextStampStatements(any)
           + QStringLiteral(" INSERT INTO goods_change (prod_code, gchange_stamp) SELECT %1, %2%3 WHERE %4"
                            " ON CONFLICT (prod_code) DO UPDATE SET gchange_stamp = excluded.gchange_stamp;")
                 .arg(rows.code, TableChanges::stampValue(), rows.from, rows.where);
}

/// The goods of a trigger's row ("NEW." or "OLD.").
Rows row(const QString& which)
{
    return {which + QStringLiteral("prod_code"), QString(), which + QStringLiteral("prod_code IS NOT NULL")};
}

/// The goods of the rows of `table` that `condition` finds (over the table's columns and the trigger's rows).
Rows rowsOf(const QString& table, const QString& condition)
{
    return {QStringLiteral("prod_code"), QStringLiteral(" FROM ") + table,
            QStringLiteral("prod_code IS NOT NULL AND (") + condition + QLatin1Char(')')};
}

TriggerDef trigger(const QString& table, const QString& name, const QString& when, const QString& body)
{
    const QString full = table + QStringLiteral("_change_") + name;
    return {full, QStringLiteral("CREATE TRIGGER ") + full + QLatin1Char(' ') + when + QStringLiteral(" ON ") + table
                      + QStringLiteral(" BEGIN") + body + QStringLiteral(" END")};
}

}  // namespace

/// The triggers on `table`: its writes counted and its goods stamped; and before an insert or a change of the
/// key columns, the goods of the rows `sameKeys` finds (those holding a key the new row takes, which a
/// REPLACE takes away unseen) stamped too.
std::vector<TriggerDef> GoodsChangeRepo::stampingTriggers(const QString& table, const QString& keyColumns,
                                                          const QString& sameKeys)
{
    const QString neu = QStringLiteral("NEW.");
    const QString old = QStringLiteral("OLD.");
    const QString count = TableChanges::countStatement(table);
    // An update stamps the goods a row leaves and, where it moved to other goods, those it moved to.
    Rows movedTo = row(neu);
    movedTo.where += QStringLiteral(" AND NEW.prod_code IS NOT OLD.prod_code");
    return {
        trigger(table, QStringLiteral("insert"), QStringLiteral("AFTER INSERT"), count + stamp(row(neu))),
        trigger(table, QStringLiteral("delete"), QStringLiteral("AFTER DELETE"), count + stamp(row(old))),
        trigger(table, QStringLiteral("update"), QStringLiteral("AFTER UPDATE"), count + stamp(row(old)) + stamp(movedTo)),
        trigger(table, QStringLiteral("replace"), QStringLiteral("BEFORE INSERT"), stamp(rowsOf(table, sameKeys))),
        trigger(table, QStringLiteral("rekey"), QStringLiteral("BEFORE UPDATE OF ") + keyColumns,
                stamp(rowsOf(table, QStringLiteral("(") + sameKeys + QStringLiteral(") AND rowid IS NOT OLD.rowid")))),
    };
}

namespace {

std::vector<TriggerDef> triggers()
{
    std::vector<TriggerDef> all = GoodsChangeRepo::stampingTriggers(QStringLiteral("product_move"), QStringLiteral("pmove_code"),
                                                                    QStringLiteral("pmove_code = NEW.pmove_code"));
    // The goods register's code is unique where it is given, as the key is.
    for (TriggerDef& t : GoodsChangeRepo::stampingTriggers(QStringLiteral("product"), QStringLiteral("prod_code, prod_prodcode"),
                                                           QStringLiteral("prod_code = NEW.prod_code OR (prod_prodcode <> ''"
                                                                          " AND prod_prodcode = NEW.prod_prodcode)")))
        all.push_back(std::move(t));
    return all;
}

ColumnDef plainInteger(const char* name)
{
    ColumnDef column = IntegerColumn(QString::fromLatin1(name));
    column.notNull = true;
    return column;
}

}  // namespace

namespace GoodsChangeRepo {

const TableDef& table()
{
    static const TableDef changes = [] {
        TableDef t{QString::fromLatin1(TableChanges::kStampTable),
                   QString(),
                   0,
                   {plainInteger("prod_code"), plainInteger("gchange_stamp")},
                   {IndexDef{QStringLiteral("goods_change_goods"), {QStringLiteral("prod_code")}, true, QString()},
                    IndexDef{QStringLiteral("goods_change_stamp"), {QStringLiteral("gchange_stamp")}, false, QString()}},
                   {}};
        t.triggers = triggers();
        return t;
    }();
    return changes;
}

}  // namespace GoodsChangeRepo
