#pragma once
#include <QStringList>
#include <QVariantList>
#include <functional>

class QueryRow;

/// DBQueryRows for a statement of a report's reads of one state (DBReadOneState) that reads only tables
/// whose writes are counted (TableChanges) and may read for long (a hundred thousand cost records): the
/// rows read in a run are kept for the next run of the same reads, in a temporary database of the
/// process (encrypted with a key of its own, removed with the reads), and a later run whose tables were
/// not written since hands the kept rows on, each as the engine gave it, without reading the file. So a
/// settling run does not read such a statement again. Outside those runs, or inside a write transaction,
/// it is DBQueryRows. `tables`: every table the statement reads. Throws what DBQueryRows throws.
int DBQueryRowsKept(const QString& sql, const QVariantList& values, const QStringList& tables,
                    const std::function<void(const QueryRow&)>& each);
