#pragma once

#include "db/TableDef.h"

/// The stamps of the goods whose figures a write may change (`goods_change`): each write of a movement
/// stamps its goods (the goods before and after an update), and each write of a goods' register row stamps
/// that goods (its class, name or any other field), with the next number of the counter in `table_change`
/// (db/TableChanges.h), in the same transaction, by triggers the file keeps; they count the table's write as
/// well. A row that another tool's REPLACE (or UPDATE OR REPLACE) takes away, which no delete trigger tells
/// of, is stamped before the write that takes it. So every writer of the file marks what it changed, a PC of
/// an earlier build and another tool too, and a report that read a goods' rows while no stamp of that goods
/// went past the counter it read before them holds them as the file holds them now. A goods without a row
/// has not changed since the table was made. Failures throw AppError and show nothing.
namespace GoodsChangeRepo {

/// The table's declaration with its triggers on the ledger and the goods register.
const TableDef& table();

/// The triggers on `table`, whose column prod_code names the goods of a row (a table kept by goods beside the
/// ledger and the register), that count its writes and stamp the goods they change; `keyColumns` are its
/// key's columns and `sameKeys` a condition over its columns that finds the rows holding a key of the row
/// NEW (a REPLACE takes them away unseen). For the declaration of such a table: they are made with it.
std::vector<TriggerDef> stampingTriggers(const QString& table, const QString& keyColumns, const QString& sameKeys);

}  // namespace GoodsChangeRepo
