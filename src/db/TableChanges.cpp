#include "db/TableChanges.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "db/DBTransaction.h"
#include "db/QueryRow.h"
#include "db/SchemaRegistry.h"
#include "db/SchemaSync.h"
#include "db/modMDB_Func.h"

namespace TableChanges {

namespace {

/// A save into a file that lost a trigger of the counts or the stamps (another tool dropped it while the
/// program ran) makes it again first, in the save's transaction: the save is counted and stamped, and the
/// reports believe the marks again from then on.
void mendInSave()
{
    try {
        makeAgain();
    } catch (const AppError&) {
        // The save goes on; the next save, or the next start, makes them.
    }
}
[[maybe_unused]] const bool s_mendsSaves = (DBTransaction::addSchemaMend(mendInSave), true);

QString stampTable()
{
    return QString::fromLatin1(kStampTable);
}

QString countsTable()
{
    return QString::fromLatin1(kTable);
}

/// The counter's value where it is a plain integer of its range.
QString inRange(const QString& value, qint64 below)
{
    return QStringLiteral("typeof(%1) = 'integer' AND %1 >= 0 AND %1 < %2").arg(value).arg(below);
}

/// The tables the counts' own triggers count: every registered table but the counts and the stamps.
bool counted(const QString& table)
{
    return table.compare(countsTable(), Qt::CaseInsensitive) != 0 && table.compare(stampTable(), Qt::CaseInsensitive) != 0;
}

}  // namespace

QString countStatement(const QString& table)
{
    return QStringLiteral(" INSERT INTO table_change (tchange_table, tchange_count) VALUES ('") + table
           + QStringLiteral("', 1) ON CONFLICT (tchange_table) DO UPDATE SET tchange_count = tchange_count + 1;");
}

QString nextStampStatements(const QString& condition)
{
    // A counter out of its range (or of another type, or not there) starts again at 1, and every stamp at or
    // above it then is taken away, so that the stamps stand below the counter again.
    return QStringLiteral(" INSERT INTO table_change (tchange_table, tchange_count) SELECT '%1', 1 WHERE %2"
                          " ON CONFLICT (tchange_table) DO UPDATE SET tchange_count = CASE WHEN %3 THEN tchange_count + 1"
                          " ELSE 1 END; DELETE FROM goods_change WHERE gchange_stamp >= %4 AND %2;")
        .arg(QLatin1String(kStampCounter), condition, inRange(QStringLiteral("tchange_count"), kStampLimit - 1), stampValue());
}

QString stampValue()
{
    return QStringLiteral("(SELECT tchange_count FROM table_change WHERE tchange_table = '%1')")
        .arg(QLatin1String(kStampCounter));
}

TableDef table(const std::vector<TableDef>& tables)
{
    ColumnDef name = TextColumn(QStringLiteral("tchange_table"));
    name.notNull = true;
    ColumnDef count = IntegerColumn(QStringLiteral("tchange_count"));
    count.notNull = true;
    TableDef t{countsTable(),
               QString(),
               0,
               {name, count},
               {IndexDef{QStringLiteral("table_change_table"), {QStringLiteral("tchange_table")}, true, QString()}},
               {}};
    QSet<QString> declared;
    for (const TableDef& table : tables)
        for (const TriggerDef& trigger : table.triggers)
            declared.insert(trigger.name.toLower());
    for (const TableDef& watched : tables) {
        if (!counted(watched.name))
            continue;
        for (const char* event : {"insert", "update", "delete"}) {
            const QString trigger = watched.name + QStringLiteral("_change_") + QLatin1String(event);
            if (declared.contains(trigger.toLower()))
                continue;
            t.triggers.push_back({trigger, QStringLiteral("CREATE TRIGGER ") + trigger + QStringLiteral(" AFTER ")
                                               + QString::fromLatin1(event).toUpper() + QStringLiteral(" ON ") + watched.name
                                               + QStringLiteral(" BEGIN") + countStatement(watched.name)
                                               + QStringLiteral(" END")});
        }
    }
    return t;
}

Counts read(DBReadConnection* connection)
{
    Counts counts;
    // No stamp given yet: every stamp to come is past 0.
    counts.stamp = 0;
    DBQueryRowsOn(connection,
                  QStringLiteral("SELECT tchange_table, tchange_count, ") + inRange(QStringLiteral("tchange_count"), kStampLimit)
                      + QStringLiteral(" FROM table_change"),
                  {}, [&counts](const QueryRow& row) {
                      const QString table = row.fieldText(0);
                      if (table == QLatin1String(kStampCounter))
                          counts.stamp = row.fieldInteger(2) != 0 ? std::optional<qint64>(row.fieldInteger(1)) : std::nullopt;
                      else
                          counts.tables.insert(table.toLower(), row.fieldInteger(1));
                  });
    return counts;
}

Standing standing()
{
    // The length of each trigger's text, not the text: the engine reads a length from the row's head, so
    // the look reads a few pages of the catalogue however long the triggers' texts are.
    QHash<QString, qint64> made;
    DBQueryRows(QStringLiteral("SELECT name, octet_length(sql) FROM sqlite_master WHERE type = 'trigger'"), {},
                [&made](const QueryRow& row) { made.insert(row.fieldText(0).toLower(), row.fieldInteger(1)); });
    Standing standing;
    standing.whole = SchemaRegistry::find(countsTable()) != nullptr;
    // Every trigger of the program that counts a write or stamps a goods; those that stamp are on the tables
    // whose writes stamp the goods they change.
    static const QRegularExpression on(QStringLiteral("\\bON\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption);
    for (const TableDef& table : SchemaRegistry::tables()) {
        if (counted(table.name))
            standing.counted.append(table.name.toLower());
        for (const TriggerDef& trigger : table.triggers) {
            const bool stamps = trigger.sql.contains(QLatin1String("INSERT INTO goods_change"));
            if (!stamps && !trigger.sql.contains(QLatin1String("INSERT INTO table_change")))
                continue;
            standing.whole = standing.whole && made.value(trigger.name.toLower(), -1) == trigger.sql.toUtf8().size();
            if (const QRegularExpressionMatch match = on.match(trigger.sql);
                stamps && match.hasMatch() && !standing.stamped.contains(match.captured(1).toLower()))
                standing.stamped.append(match.captured(1).toLower());
        }
    }
    return standing;
}

void makeAgain()
{
    const SchemaGap gap = FindSchemaGap();
    // A file that lacks tables or columns still waits for its upgrade (at the next start), which makes the
    // triggers after them: a trigger over a column not yet there would fail every write of its table.
    if (!gap.tables.empty() || !gap.columns.empty())
        return;
    SchemaGap ours;
    const auto isOurs = [](const TableDef* table) {
        return table->name.compare(countsTable(), Qt::CaseInsensitive) == 0
               || table->name.compare(stampTable(), Qt::CaseInsensitive) == 0;
    };
    std::copy_if(gap.tables.begin(), gap.tables.end(), std::back_inserter(ours.tables), isOurs);
    const auto partOfOurs = [&isOurs](const auto& part) { return isOurs(part.first); };
    std::copy_if(gap.columns.begin(), gap.columns.end(), std::back_inserter(ours.columns), partOfOurs);
    std::copy_if(gap.indexes.begin(), gap.indexes.end(), std::back_inserter(ours.indexes), partOfOurs);
    std::copy_if(gap.triggers.begin(), gap.triggers.end(), std::back_inserter(ours.triggers), partOfOurs);
    if (!ours.empty())
        CloseSchemaGap(ours);
}

}  // namespace TableChanges
