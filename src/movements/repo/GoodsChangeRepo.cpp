#include "movements/repo/GoodsChangeRepo.h"

#include "db/modMDB_Func.h"

namespace {

/// Stamps the goods of a trigger's row ("NEW." or "OLD.") with the next number. A movement without goods
/// changes no goods' figures.
QString stamp(const QString& row)
{
    return QStringLiteral(" INSERT INTO goods_change (prod_code, gchange_stamp) SELECT ") + row
           + QStringLiteral("prod_code, (SELECT IFNULL(MAX(gchange_stamp), 0) + 1 FROM goods_change) WHERE ") + row
           + QStringLiteral(
               "prod_code IS NOT NULL ON CONFLICT (prod_code) DO UPDATE SET gchange_stamp = excluded.gchange_stamp;");
}

std::vector<TriggerDef> triggers()
{
    const QString neu = QStringLiteral("NEW.");
    const QString old = QStringLiteral("OLD.");
    return {
        {QStringLiteral("product_move_change_insert"),
         QStringLiteral("CREATE TRIGGER product_move_change_insert AFTER INSERT ON product_move BEGIN") + stamp(neu)
             + QStringLiteral(" END")},
        {QStringLiteral("product_move_change_delete"),
         QStringLiteral("CREATE TRIGGER product_move_change_delete AFTER DELETE ON product_move BEGIN") + stamp(old)
             + QStringLiteral(" END")},
        {QStringLiteral("product_move_change_update"),
         QStringLiteral("CREATE TRIGGER product_move_change_update AFTER UPDATE ON product_move BEGIN") + stamp(old) + stamp(neu)
             + QStringLiteral(" END")},
    };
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
        TableDef t{QStringLiteral("goods_change"),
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

qint64 lastStamp(DBReadConnection* connection)
{
    qint64 last = 0;
    DBQueryRowsOn(connection, QStringLiteral("SELECT IFNULL(MAX(gchange_stamp), 0) FROM goods_change"), {},
                  [&last](const QueryRow& row) { last = row.fieldInteger(0); });
    return last;
}

QHash<qint64, qint64> changedSince(qint64 stamp)
{
    QHash<qint64, qint64> changed;
    DBQueryRows(QStringLiteral("SELECT prod_code, gchange_stamp FROM goods_change WHERE gchange_stamp > ?"), {stamp},
                [&changed](const QueryRow& row) { changed.insert(row.fieldInteger(0), row.fieldInteger(1)); });
    return changed;
}

}  // namespace GoodsChangeRepo
