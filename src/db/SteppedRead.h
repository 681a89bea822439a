#pragma once
#include <QString>
#include <QVariantList>
#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "db/TableDef.h"

class DBReadConnection;
class QueryRow;

/// A long read made in statements of a moment each (the ledger's walks of the reports' runs without a lock, the
/// windows' long lists), so that none holds the database file longer than that: each statement reads rows until
/// it has held the file's read lock for its time (DBReadRuns::stepMs, counted from when the engine holds the
/// lock for it, whatever the wait for the lock and the first row cost) and stops before the next row the read
/// can go on from, in a statement of its own that the caller makes (after the last row it took). A statement
/// whose time is up before it gave a row is interrupted by the engine: the next one has twice the time (and the
/// pages the first read are at hand by then), so that a read whose first rows cost more than the time goes on.
class DBSteppedRead {
public:
    /// How a statement ended.
    enum class Ended {
        /// Its rows ended: the read is done.
        Done,
        /// Its time was up before a row the read can go on from: the next statement goes on from there.
        Stopped,
        /// Its time was up before it gave a row: the next statement goes on from where this one began.
        Interrupted,
    };

    /// On `connection` (the program's own when null).
    explicit DBSteppedRead(DBReadConnection* connection = nullptr);

    /// Runs one statement of the read: each row to `each`, but where the statement's time is up and
    /// `goesOnFrom` says the read can go on from the row (the caller then goes on before it in the next
    /// statement), which ends the statement before the row; the first row of a statement is always taken.
    /// Throws what DBQueryRows throws.
    Ended statement(const QString& sql, const QVariantList& values, const std::function<bool(const QueryRow&)>& goesOnFrom,
                    const std::function<void(const QueryRow&)>& each);

    /// Runs a whole read, statement after statement, until one ends its rows: `next` makes each statement (the
    /// read's own, going on from where the last one stopped, as the caller took note of it in `each` and
    /// `ended`), and `ended`, where given, hears how each ended before the next is made.
    void all(const std::function<BoundStatement()>& next, const std::function<bool(const QueryRow&)>& goesOnFrom,
             const std::function<void(const QueryRow&)>& each, const std::function<void(Ended)>& ended = {});

private:
    DBReadConnection* m_connection;
    /// The time of the next statement (milliseconds).
    qint64 m_timeMs;
};

/// A list read in steps (a window's long list): its statement without its order, the column it is ordered by
/// before its key (empty: the key alone) and the key column, and where each stands in a row.
struct DBListSteps {
    QString sql;
    QVariantList values;
    QString orderColumn;
    int orderField = -1;
    QString keyColumn;
    int keyField = 0;
};
/// Reads the list in statements of a moment each (DBSteppedRead), in the order of its column and key, each
/// statement going on after the last row read, and hands every row to `each` as it is read. Each row is as the
/// file held it when its statement read it: one that another PC moved past the place read meanwhile comes twice,
/// the later as it stands after (the caller keeps which it lists). Throws what DBQueryRows throws.
void DBReadListInSteps(const DBListSteps& list, const std::function<void(const QueryRow&)>& each);

/// The rows of a list read in steps through an order other than its keys (DBReadListInSteps with an order
/// column), each key once, in key order: where another PC moved a row past the place read, its key was read
/// twice, and the later read (the row as it stands after) is the one kept. `keyOf` gives a row's key.
template <class Row, class KeyOf>
std::vector<Row> DBEachKeyOnce(std::vector<Row> rows, const KeyOf& keyOf)
{
    std::stable_sort(rows.begin(), rows.end(), [&keyOf](const Row& a, const Row& b) { return keyOf(a) < keyOf(b); });
    std::vector<Row> listed;
    listed.reserve(rows.size());
    for (Row& row : rows) {
        if (!listed.empty() && keyOf(listed.back()) == keyOf(row))
            listed.back() = std::move(row);
        else
            listed.push_back(std::move(row));
    }
    return listed;
}
