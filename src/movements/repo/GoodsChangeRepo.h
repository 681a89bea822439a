#pragma once
#include <QHash>

#include "db/TableDef.h"

class DBReadConnection;

/// The stamps of the goods whose movements changed (`goods_change`): each write of a movement stamps its
/// goods (the goods before and after an update) with the next number, in the same transaction, by
/// triggers the file keeps. So every writer of the file marks what it changed, a PC of an earlier build and
/// another tool too, and a report that read a goods' movements while no stamp of that goods went past
/// the number it read before them holds them as the file holds them now. A goods without a row has not
/// changed since the table was made. Failures throw AppError and show nothing.
namespace GoodsChangeRepo {

/// The table's declaration with its triggers on the ledger.
const TableDef& table();

/// The latest stamp (0 while none was given), on `connection` (the program's own when null).
qint64 lastStamp(DBReadConnection* connection = nullptr);

/// The goods stamped after `stamp`, with their stamps.
QHash<qint64, qint64> changedSince(qint64 stamp);

}  // namespace GoodsChangeRepo
