#pragma once
#include <QStringList>
#include <vector>

#include "db/TableDef.h"

/// How often each of some tables was written (`table_change`): a trigger on each row written, deleted or
/// changed counts the table's writes up by one, in the writer's own transaction, so a PC of an earlier build
/// and another tool count theirs too. Equal counts read at two moments mean that nothing was written to
/// the table in between. Failures throw AppError and show nothing.
namespace TableChanges {

/// The table with its triggers on each of `watched` (registered after them).
TableDef table(const QStringList& watched);

/// The counts of `tables`, in their order (0 for one never written since the triggers were made).
std::vector<qint64> counts(const QStringList& tables);

}  // namespace TableChanges
