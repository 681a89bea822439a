#pragma once
#include <utility>
#include <vector>

#include "db/TableDef.h"

/// What the open database lacks of the registered schema (db/SchemaRegistry.h): the tables a later
/// build registered, the columns added to a registered table, the indexes not made yet. Tables are
/// registered subsystem by subsystem, so a file made by an earlier build lacks the later ones whatever
/// its "dbver"; the upgrade closes the gap.
struct SchemaGap {
    /// Registered tables the file does not have: made with their indexes and built-in rows.
    std::vector<const TableDef*> tables;
    /// Registered columns of existing tables that the file does not have.
    std::vector<std::pair<const TableDef*, const ColumnDef*>> columns;
    /// Registered indexes of existing tables that the file does not have (but a unique index that may
    /// wait while the rows hold duplicates, IndexDef::skipWhileDuplicated, and they do).
    std::vector<std::pair<const TableDef*, const IndexDef*>> indexes;

    bool empty() const { return tables.empty() && columns.empty() && indexes.empty(); }
};

/// Compares the registry with the open database. Shows nothing; throws AppError when the catalogue
/// cannot be read. The gap points into the registry: use it before the registry changes.
SchemaGap FindSchemaGap();

/// Makes the missing tables (each with its indexes and built-in rows), then adds the missing columns,
/// then the missing indexes, each statement through DBExecute. Shows nothing: a failure throws
/// AppError, and the caller's transaction undoes what ran before it. Run it inside a DBTransaction.
void CloseSchemaGap(const SchemaGap& gap);
