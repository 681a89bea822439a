#pragma once
#include <QString>
#include <functional>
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
    /// Registered indexes of existing tables that the file does not have.
    std::vector<std::pair<const TableDef*, const IndexDef*>> indexes;
    /// Registered indexes the file holds with another text (other terms): dropped and made again.
    std::vector<std::pair<const TableDef*, const IndexDef*>> changedIndexes;
    /// Missing or changed unique indexes that may wait (IndexDef::skipWhileDuplicated) and that the
    /// file's rows break now: left out (a changed one stays as it is), and no reason to take the write lock.
    std::vector<std::pair<const TableDef*, const IndexDef*>> heldBack;
    /// Registered triggers the file does not have, or holds with another text: made (again).
    std::vector<std::pair<const TableDef*, const TriggerDef*>> triggers;
    /// Tables kept by triggers that are made or made again: emptied and filled from the tables they are
    /// kept from, once their triggers stand (TableDef::fillSql).
    std::vector<const TableDef*> refills;

    /// True when nothing is to be made (indexes held back do not count).
    bool empty() const
    {
        return tables.empty() && columns.empty() && indexes.empty() && changedIndexes.empty() && triggers.empty()
               && refills.empty();
    }
};

/// Compares the registry with the open database. A missing index that may wait is held back when rows
/// of its table already share a value it would make unique. Reads only; shows nothing; throws AppError
/// when the catalogue cannot be read, and, in the user's words naming the file, when the file holds
/// something else than a table (a view, an index) under a registered table's name. The gap points into the registry: use it
/// before the registry changes.
SchemaGap FindSchemaGap();

/// One step of closing a gap: what it does, as the upgrade's progress window shows it; how many rows it
/// works through (an estimate from the open database: the rows of the table whose index it makes or whose
/// column it adds, or of the tables a filled table is kept from; 0 for a step quick whatever the file);
/// how many of the engine's instructions it runs per row (an estimate, for the progress within the step);
/// and the step itself.
struct SchemaStep {
    QString what;
    qint64 rows = 0;
    int instructionsPerRow = 40;
    std::function<void()> run;
};

/// The steps CloseSchemaGap takes, in its order: the missing tables (each with its indexes and built-in
/// rows), the missing columns, the changed indexes dropped, the missing and the changed indexes made,
/// the missing or changed triggers, and last the tables they keep filled. Reads the open database for the
/// rows; throws AppError when it cannot. The steps point into the gap and the registry.
std::vector<SchemaStep> SchemaGapSteps(const SchemaGap& gap);

/// Runs the steps of SchemaGapSteps, each statement through DBExecute. An index that may wait and that
/// the rows break all the same (a duplicate written since FindSchemaGap read) is left out without
/// failing. Shows nothing: any other failure throws AppError, and the caller's transaction undoes
/// what ran before it. Run it inside a DBTransaction.
void CloseSchemaGap(const SchemaGap& gap);
