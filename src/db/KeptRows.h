#pragma once
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <utility>
#include <vector>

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

/// The ranges of the integer key `keyColumn` of `table` (first and last key of each), of at most `keys`
/// keys each, from its least key to its greatest (none for an empty table): for a long read made in
/// statements of a range each, so that none holds the file long. Throws AppError.
std::vector<std::pair<qint64, qint64>> DBKeyRanges(const QString& table, const QString& keyColumn, qint64 keys);
