#pragma once
#include <QString>
#include <vector>

#include "db/TableDef.h"

/// Every table of the main database, as the subsystems declare them. The database layer's own table
/// `options` is always there; each subsystem adds its tables with a Register function of its own
/// (RegisterMastersTables, RegisterGoodsTables, ...) that the program's main() and the test fixtures
/// call before a database is made or opened. CreateNewDatabase (db/modSchema.h) makes every table of
/// the registry, and DBPatch (db/modMain_dbPatch.h) adds what an existing file lacks.
namespace SchemaRegistry {

/// Adds a table, or replaces the one of the same name where it stands, so that a Register function
/// may run more than once. Tables are made in the order they were first added.
void add(TableDef table);

/// The registered tables in order, `options` first, and last the counts of their writes (`table_change`,
/// db/TableChanges.h), with a trigger on each of them: a table registered is counted by construction.
const std::vector<TableDef>& tables();

/// The registered table of that name (without regard to case), nullptr when there is none.
const TableDef* find(const QString& name);

/// A column that holds the user code of a row's creator or last editor.
struct UserColumn {
    QString table;
    QString column;
};

/// Every <prefix>insemp and <prefix>editemp column of every registered table, in registry order: the
/// columns that the delete guard of a user counts.
std::vector<UserColumn> auditUserColumns();

/// A change of the rows of a file that a schema version brings (rows a new database is made with and
/// an older file lacks): its statements run, in order, when the upgrade brings a file from below
/// `version`, after the file's tables and columns stand, inside the upgrade's transaction. A new
/// database never runs them: its tables are made with their built-in rows.
struct VersionStep {
    int version = 0;
    std::vector<BoundStatement> statements;
};

/// Adds a version step, or replaces the one of the same version, so that a Register function may run
/// more than once.
void addVersionStep(VersionStep step);

/// The registered version steps, in ascending order of version.
const std::vector<VersionStep>& versionSteps();

}  // namespace SchemaRegistry
