#include "db/SchemaSync.h"

#include <QStringList>

#include "db/SchemaInspection.h"
#include "db/SchemaRegistry.h"
#include "db/modMDB_Func.h"

namespace {

bool containsName(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

void run(const QString& sql)
{
    DBExecute(sql, {}, DBExecOption::Raise | DBExecOption::NoMessage);
}

// An index that may wait while the rows break it, and they do.
bool heldOffByDuplicates(const TableDef& table, const IndexDef& index)
{
    return index.unique && index.skipWhileDuplicated && !DBGetValue(table.duplicateProbeSql(index)).toString().isEmpty();
}

}  // namespace

SchemaGap FindSchemaGap()
{
    SchemaGap gap;
    const QStringList indexes = DBIndexNames();
    for (const TableDef& table : SchemaRegistry::tables()) {
        const QStringList columns = DBColumnNames(table.name);
        if (columns.isEmpty()) {
            gap.tables.push_back(&table);
            continue;
        }
        for (const ColumnDef& column : table.columns) {
            if (!containsName(columns, column.name))
                gap.columns.emplace_back(&table, &column);
        }
        for (const IndexDef& index : table.indexes) {
            if (!containsName(indexes, index.name) && !heldOffByDuplicates(table, index))
                gap.indexes.emplace_back(&table, &index);
        }
    }
    return gap;
}

void CloseSchemaGap(const SchemaGap& gap)
{
    for (const TableDef* table : gap.tables) {
        run(table->createSql());
        for (const IndexDef& index : table->indexes)
            run(table->createIndexSql(index));
        for (const BuiltInRow& row : table->builtInRows)
            run(table->insertBuiltInSql(row));
    }
    for (const auto& [table, column] : gap.columns)
        run(table->addColumnSql(*column));
    for (const auto& [table, index] : gap.indexes)
        run(table->createIndexSql(*index));
}
