#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "db/TableDef.h"

class DBReadConnection;

/// How often each table of the file was written (`table_change`): a trigger on each row written, deleted or
/// changed counts its table's writes up by one, in the writer's own transaction, so a PC of an earlier build
/// and any other tool count theirs too. Equal counts read at two moments mean that nothing was written to
/// the table in between. Every registered table is counted (SchemaRegistry adds the table last, with its
/// triggers on all the others), but the goods' stamps (`goods_change`), which the ledger's and the goods
/// register's triggers write.
///
/// The same table holds the counter of the goods' stamps (the row kStampCounter): each stamp of a goods
/// (movements/repo/GoodsChangeRepo.h) takes the next number from it. It is a row of its own, so deleting
/// stamps never lowers the next one; it stays a plain integer below kStampLimit (past it, where another tool
/// wrote anything else there or took the row away, the next stamp starts again at 1 and every stamp at or
/// above it is taken away), so that a report that sees it go back believes nothing it kept. Failures throw
/// AppError and show nothing.
namespace TableChanges {

/// The counts' table.
inline constexpr const char* kTable = "table_change";
/// The goods' stamps, which are not counted.
inline constexpr const char* kStampTable = "goods_change";
/// The row of kTable that holds the last stamp given.
inline constexpr const char* kStampCounter = "goods_change";
/// The counter stays below this; past it the stamps start again at 1.
inline constexpr qint64 kStampLimit = 4611686018427387903LL;

/// The table with its triggers on every table of `tables` but itself and kStampTable, each named
/// "<table>_change_<insert|update|delete>", but where one of `tables` declares a trigger of that name (one
/// that counts the write among other work: countStatement).
TableDef table(const std::vector<TableDef>& tables);

/// The statement of a trigger that counts a write of `table`.
QString countStatement(const QString& table);

/// The statements of a trigger that take the next stamp where `condition` holds (an SQL condition over the
/// trigger's row, such as "NEW.prod_code IS NOT NULL"); stampValue() is that stamp afterwards.
QString nextStampStatements(const QString& condition);
/// The expression of the last stamp given.
QString stampValue();

/// The counts and the stamps' counter as one statement reads them.
struct Counts {
    /// Each counted table's count (lower-case names; a table never written since its triggers were made has
    /// none, and counts 0).
    QHash<QString, qint64> tables;
    /// The last stamp given; none where the counter holds no plain integer of its range.
    std::optional<qint64> stamp;

    qint64 of(const QString& table) const { return tables.value(table, 0); }
};
/// Read on `connection` (the program's own when null). Throws AppError (a file without the table).
Counts read(DBReadConnection* connection = nullptr);

/// Whether the file holds every trigger of the counts and of the goods' stamps as this program makes them (by
/// name and the length of its text; where another tool dropped or changed one, nothing the counts or stamps
/// say can be believed), the tables
/// whose writes they count and those whose writes stamp the goods (lower case). Reads the catalogue (on the
/// program's connection). Throws AppError.
struct Standing {
    bool whole = false;
    QStringList counted;
    QStringList stamped;
};
Standing standing();

/// Makes what the file lacks of the counts' and the stamps' tables and triggers again (another tool dropped
/// them); in the caller's write transaction. Nothing in a file that lacks other registered tables or columns:
/// its upgrade makes them. Throws AppError.
void makeAgain();

}  // namespace TableChanges
