#pragma once
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <utility>
#include <vector>

class QueryRow;

/// DBQueryRows for a statement of a report's reads of one state (DBReadOneState) that may read for long (a
/// hundred thousand cost records): the rows read in a run are kept for the next run of the same reads, in a
/// temporary database of the process (encrypted with a key of its own, removed with the reads), and a later
/// run in which none of the tables the statement read was written since (DBReadRuns::ReadBasis: the tables
/// as the engine names them) hands the kept rows on, each as the engine gave it, without reading the file. So
/// a settling run does not read such a statement again. Outside those runs, or inside a write transaction,
/// it is DBQueryRows. Throws what DBQueryRows throws.
int DBQueryRowsKept(const QString& sql, const QVariantList& values, const std::function<void(const QueryRow&)>& each);

/// The ranges of the integer key `keyColumn` of `table` (first and last key of each), of at most `keys`
/// keys each, from its least key to its greatest (none for an empty table): for a long read made in
/// statements of a range each, so that none holds the file long. Throws AppError.
std::vector<std::pair<qint64, qint64>> DBKeyRanges(const QString& table, const QString& keyColumn, qint64 keys);
