#include "db/SchemaRegistry.h"

#include <algorithm>

#include "db/TableChanges.h"

namespace {

/// Program settings shared by every PC of an installation (name and value pairs); no audit columns.
TableDef optionsTable()
{
    ColumnDef name = TextColumn(QStringLiteral("optname"), QString());
    name.notNull = true;
    name.primaryKey = true;
    return TableDef{QStringLiteral("options"), QString(), 0, {name, TextColumn(QStringLiteral("optvalue"))}, {}, {}};
}

std::vector<TableDef>& registry()
{
    static std::vector<TableDef> tables{optionsTable()};
    return tables;
}

/// The tables registered and, last, the counts of their writes, with a trigger on each of them.
std::vector<TableDef>& withCounts()
{
    static std::vector<TableDef> tables;
    if (tables.empty()) {
        tables = registry();
        tables.push_back(TableChanges::table(registry()));
    }
    return tables;
}

std::vector<SchemaRegistry::VersionStep>& steps()
{
    static std::vector<SchemaRegistry::VersionStep> registered;
    return registered;
}

}  // namespace

namespace SchemaRegistry {

void add(TableDef table)
{
    // The counts are made of the others, never registered.
    if (table.name.compare(QLatin1String(TableChanges::kTable), Qt::CaseInsensitive) == 0)
        return;
    withCounts().clear();
    for (TableDef& existing : registry()) {
        if (existing.name.compare(table.name, Qt::CaseInsensitive) == 0) {
            existing = std::move(table);
            return;
        }
    }
    registry().push_back(std::move(table));
}

const std::vector<TableDef>& tables()
{
    return withCounts();
}

const TableDef* find(const QString& name)
{
    for (const TableDef& table : withCounts()) {
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

std::vector<UserColumn> auditUserColumns()
{
    std::vector<UserColumn> found;
    for (const TableDef& table : withCounts()) {
        for (const QString& column : table.auditUserColumns())
            found.push_back({table.name, column});
    }
    return found;
}

void addVersionStep(VersionStep step)
{
    std::vector<VersionStep>& all = steps();
    auto at = std::find_if(all.begin(), all.end(), [&step](const VersionStep& s) { return s.version >= step.version; });
    if (at != all.end() && at->version == step.version)
        *at = std::move(step);
    else
        all.insert(at, std::move(step));
}

const std::vector<VersionStep>& versionSteps()
{
    return steps();
}

}  // namespace SchemaRegistry
