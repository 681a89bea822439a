/*
 * Reads a long result as a chain of short SELECTs. statement() runs one under a time limit and
 * reports how it ended, and all() keeps asking its caller for the next one until a statement runs
 * out of rows. DBReadListInSteps builds those statements for an ordered list, noting the place of
 * each row it takes and asking for what sorts after it. Between statements only that noted place
 * and m_timeMs carry over.
 */
#include "db/SteppedRead.h"

#include <optional>
#include <utility>

#include "core/AppError.h"
#include "db/DBReadRun.h"
#include "db/QueryRow.h"
#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"

namespace {

/// Ends a statement before the row the read goes on from.
struct StopHere {};

}  // namespace

DBSteppedRead::DBSteppedRead(DBReadConnection* connection) : m_connection(connection), m_timeMs(DBReadRuns::stepMs())
{
}

DBSteppedRead::Ended DBSteppedRead::statement(const QString& sql, const QVariantList& values,
                                              const std::function<bool(const QueryRow&)>& goesOnFrom,
                                              const std::function<void(const QueryRow&)>& each)
{
    // Declared outside the try because the handler below reads `interrupted` from it.
    SqliteSupport::StatementTime time;
    time.limitMs = m_timeMs;
    bool taken = false;
    try {
        const SqliteSupport::StatementTimeOn timed(time);
        DBQueryRowsOn(m_connection, sql, values, [&](const QueryRow& row) {
            // `taken` is tested first so that each statement that finds a row takes at least one,
            // and the read always advances. Throwing is how the row callback ends the statement
            // early.
            if (taken && time.up() && goesOnFrom(row))
                throw StopHere();
            taken = true;
            each(row);
        });
    } catch (const StopHere&) {
        m_timeMs = DBReadRuns::stepMs();
        return Ended::Stopped;
    } catch (const AppError&) {
        // Once a row has reached `each`, starting again from the same place would deliver it
        // twice, so the error goes on to the caller.
        if (!time.interrupted || taken)
            throw;
        // The floor of 1 lets a time of 0 grow too: 0 becomes 2, then 4.
        m_timeMs = 2 * std::max<qint64>(m_timeMs, 1);
        return Ended::Interrupted;
    }
    return Ended::Done;
}

void DBSteppedRead::all(const std::function<BoundStatement()>& next, const std::function<bool(const QueryRow&)>& goesOnFrom,
                        const std::function<void(const QueryRow&)>& each, const std::function<void(Ended)>& ended)
{
    for (;;) {
        const BoundStatement step = next();
        const Ended end = statement(step.sql, step.values, goesOnFrom, each);
        if (ended)
            ended(end);
        if (end == Ended::Done)
            return;
    }
}

void DBReadListInSteps(const DBListSteps& list, const std::function<void(const QueryRow&)>& each)
{
    const bool byColumn = !list.orderColumn.isEmpty();
    const QString order =
        QStringLiteral(" ORDER BY ") + (byColumn ? list.orderColumn + QStringLiteral(", ") + list.keyColumn : list.keyColumn);
    std::optional<std::pair<QVariant, qint64>> last;
    DBSteppedRead().all(
        [&]() -> BoundStatement {
            // Still empty after an interrupted first statement, which is then simply made again
            // from the start.
            if (!last)
                return {list.sql + order, list.values};
            // The pair compares column first, then key: after ("B", 7) come ("B", 8) and ("C", 1),
            // so equal column values are neither skipped nor repeated. The leading AND needs
            // list.sql to end inside a WHERE clause.
            if (byColumn)
                return {list.sql + QStringLiteral(" AND (%1, %2) > (?, ?)").arg(list.orderColumn, list.keyColumn) + order,
                        list.values + QVariantList{last->first, last->second}};
            return {list.sql + QStringLiteral(" AND %1 > ?").arg(list.keyColumn) + order,
                    list.values + QVariantList{last->second}};
        },
        [](const QueryRow&) { return true; },
        [&](const QueryRow& row) {
            last = std::pair(byColumn ? QVariant(row.fieldText(list.orderField)) : QVariant(), row.fieldInteger(list.keyField));
            each(row);
        });
}
