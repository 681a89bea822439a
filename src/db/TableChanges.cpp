#include "db/TableChanges.h"

#include "db/QueryRow.h"
#include "db/modMDB_Func.h"

namespace TableChanges {

TableDef table(const QStringList& watched)
{
    ColumnDef name = TextColumn(QStringLiteral("tchange_table"));
    name.notNull = true;
    ColumnDef count = IntegerColumn(QStringLiteral("tchange_count"));
    count.notNull = true;
    TableDef t{QStringLiteral("table_change"),
               QString(),
               0,
               {name, count},
               {IndexDef{QStringLiteral("table_change_table"), {QStringLiteral("tchange_table")}, true, QString()}},
               {}};
    for (const QString& watchedTable : watched) {
        const QString count =
            QStringLiteral(" INSERT INTO table_change (tchange_table, tchange_count) VALUES ('") + watchedTable
            + QStringLiteral("', 1) ON CONFLICT (tchange_table) DO UPDATE SET tchange_count = tchange_count + 1;");
        for (const char* event : {"insert", "update", "delete"}) {
            const QString trigger = watchedTable + QStringLiteral("_change_") + QLatin1String(event);
            t.triggers.push_back({trigger, QStringLiteral("CREATE TRIGGER ") + trigger + QStringLiteral(" AFTER ")
                                               + QString::fromLatin1(event).toUpper() + QStringLiteral(" ON ") + watchedTable
                                               + QStringLiteral(" BEGIN") + count + QStringLiteral(" END")});
        }
    }
    return t;
}

std::vector<qint64> counts(const QStringList& tables)
{
    std::vector<qint64> result(size_t(tables.size()), 0);
    DBQueryRows(QStringLiteral("SELECT tchange_table, tchange_count FROM table_change"), {}, [&](const QueryRow& row) {
        const qsizetype at = tables.indexOf(row.fieldText(0));
        if (at >= 0)
            result[size_t(at)] = row.fieldInteger(1);
    });
    return result;
}

}  // namespace TableChanges
