#include "db/SchemaSync.h"

#include <sqlite3.h>

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include "core/AppError.h"
#include "db/DBErrors.h"
#include "db/DBTransaction.h"
#include "db/Recordset.h"
#include "db/SchemaInspection.h"
#include "db/SchemaRegistry.h"
#include "db/SideFileTexts.h"
#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"

namespace {

bool containsName(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

/// Refuses a file that holds something else than a table (another tool's view or index) under the name of a
/// registered table: it would be taken for the table, and every step made on it refused in the engine's
/// words.
void refuseWhatIsNoTable()
{
    Recordset rs;
    DBQuery(rs, QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('view', 'index')"));
    QHash<QString, QString> kinds;
    for (; !rs.eof(); rs.moveNext())
        kinds.insert(rs.field(0).toString().toLower(), rs.field(1).toString());
    CloseRecordset(rs);
    for (const TableDef& table : SchemaRegistry::tables()) {
        const auto kind = kinds.constFind(table.name.toLower());
        if (kind == kinds.cend())
            continue;
        const char* file = sqlite3_db_filename(DBNativeHandle(), "main");
        throw AppError(DBError::kFail, SideFileTexts::notATable(QString::fromUtf8(file ? file : ""), table.name, *kind),
                       AppError::Words::Own);
    }
}

void run(const QString& sql)
{
    DBExecute(sql, {}, DBExecOption::Raise | DBExecOption::NoMessage);
}

/// True when rows of the table share the values of the index's terms (the rows its condition covers,
/// no term null): the unique index cannot be made over them. A term naming a column the file does not
/// have yet answers false (making the index then tells); other failures are thrown.
bool rowsBreakUniqueIndex(const TableDef& table, const IndexDef& index)
{
    QStringList conditions;
    if (!index.where.isEmpty())
        conditions.append(QLatin1Char('(') + index.where + QLatin1Char(')'));
    for (const QString& term : index.terms)
        conditions.append(QLatin1Char('(') + term + QStringLiteral(") IS NOT NULL"));
    const QString sql = QStringLiteral("SELECT 1 FROM ") + table.name + QStringLiteral(" WHERE ")
                        + conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" GROUP BY ")
                        + index.terms.join(QStringLiteral(", ")) + QStringLiteral(" HAVING COUNT(*) > 1 LIMIT 1");
    try {
        return !DBGetValue(sql).toString().isEmpty();
    } catch (const AppError& error) {
        if (error.number() != DBError::kNotFound)
            throw;
        return false;
    }
}

/// Makes an index that may wait in a savepoint of its own; rows that break it leave it out.
void makeIndexThatMayWait(const TableDef& table, const IndexDef& index)
{
    DBTransaction savepoint;
    try {
        run(table.createIndexSql(index));
    } catch (const AppError& error) {
        if (error.number() != DBError::kIntegrity)
            throw;
        return;  // the savepoint is rolled back as it goes
    }
    savepoint.commit();
}

}  // namespace

SchemaGap FindSchemaGap()
{
    refuseWhatIsNoTable();
    SchemaGap gap;
    const QHash<QString, QString> indexes = DBIndexTexts();
    const QHash<QString, QString> triggers = DBTriggerTexts();
    for (const TableDef& table : SchemaRegistry::tables()) {
        const QStringList columns = DBColumnNames(table.name);
        bool refill = false;
        for (const TriggerDef& trigger : table.triggers) {
            if (triggers.value(trigger.name.toLower()) != trigger.sql) {
                gap.triggers.emplace_back(&table, &trigger);
                refill = true;
            }
        }
        if (refill && !table.fillSql.empty())
            gap.refills.push_back(&table);
        if (columns.isEmpty()) {
            gap.tables.push_back(&table);
            continue;
        }
        for (const ColumnDef& column : table.columns) {
            if (!containsName(columns, column.name))
                gap.columns.emplace_back(&table, &column);
        }
        for (const IndexDef& index : table.indexes) {
            const auto held = indexes.constFind(index.name.toLower());
            if (held != indexes.cend() && *held == table.createIndexSql(index))
                continue;
            if (index.unique && index.skipWhileDuplicated && rowsBreakUniqueIndex(table, index))
                gap.heldBack.emplace_back(&table, &index);
            else if (held == indexes.cend())
                gap.indexes.emplace_back(&table, &index);
            else
                gap.changedIndexes.emplace_back(&table, &index);
        }
    }
    return gap;
}

namespace {

/// The rows of a table, by its largest key (the tables are never emptied but by a refill); 0 when the
/// file does not have it yet.
qint64 rowsOf(const QString& table)
{
    try {
        return DBGetValue(QStringLiteral("SELECT IFNULL(MAX(rowid), 0) FROM ") + table).toLongLong();
    } catch (const AppError& error) {
        if (error.number() != DBError::kNotFound)
            throw;
        return 0;
    }
}

/// The rows of the tables a table's triggers watch, which its fill reads.
qint64 rowsWatched(const TableDef& table)
{
    static const QRegularExpression on(QStringLiteral("\\bON\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption);
    QStringList watched;
    for (const TriggerDef& trigger : table.triggers) {
        const QString name = on.match(trigger.sql).captured(1);
        if (!name.isEmpty() && !watched.contains(name, Qt::CaseInsensitive))
            watched.append(name);
    }
    qint64 rows = 0;
    for (const QString& name : watched)
        rows += rowsOf(name);
    return rows;
}

}  // namespace

std::vector<SchemaStep> SchemaGapSteps(const SchemaGap& gap)
{
    std::vector<SchemaStep> steps;
    for (const TableDef* table : gap.tables) {
        steps.push_back({QStringLiteral("테이블 만들기: ") + table->name, 0, 40, [table] {
                             run(table->createSql());
                             for (const IndexDef& index : table->indexes)
                                 run(table->createIndexSql(index));
                             for (const BuiltInRow& row : table->builtInRows)
                                 run(table->insertBuiltInSql(row));
                         }});
    }
    for (const auto& [table, column] : gap.columns) {
        steps.push_back({QStringLiteral("열 추가: ") + table->name + QLatin1Char('.') + column->name, rowsOf(table->name), 40,
                         [table, column] { run(table->addColumnSql(*column)); }});
    }
    for (const auto& [table, index] : gap.changedIndexes) {
        steps.push_back({QStringLiteral("색인 지우기: ") + index->name, 0, 40,
                         [index] { run(QStringLiteral("DROP INDEX IF EXISTS ") + index->name); }});
    }
    for (const auto& list : {gap.indexes, gap.changedIndexes}) {
        for (const auto& [table, index] : list) {
            // Each row read and put in order: a few instructions and one per term.
            steps.push_back({QStringLiteral("색인 만들기: ") + index->name, rowsOf(table->name), 8 + int(index->terms.size()),
                             [table, index] {
                                 if (index->unique && index->skipWhileDuplicated)
                                     makeIndexThatMayWait(*table, *index);
                                 else
                                     run(table->createIndexSql(*index));
                             }});
        }
    }
    for (const auto& [table, trigger] : gap.triggers) {
        steps.push_back({QStringLiteral("트리거 만들기: ") + trigger->name, 0, 40, [trigger] {
                             run(QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger->name);
                             run(trigger->sql);
                         }});
    }
    for (const TableDef* table : gap.refills) {
        steps.push_back({QStringLiteral("자료 채우기: ") + table->name, rowsWatched(*table), 80, [table] {
                             for (const QString& sql : table->refillSql())
                                 run(sql);
                         }});
    }
    return steps;
}

void CloseSchemaGap(const SchemaGap& gap)
{
    for (const SchemaStep& step : SchemaGapSteps(gap))
        step.run();
}
