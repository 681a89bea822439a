#pragma once
#include <QString>

#include "db/TableDef.h"

/// The movement log `product_move_log`: one dated copy of a movement per fee start date
/// (`pmove_log_date`, the movement's `pmove_date_access` when it was saved), kept after the movement is
/// gone. Its columns are `pmove_log_date`, then every column of `product_move` as the ledger declares
/// it (its key as a plain number), then the audit stamps of the logging user. Failures throw AppError
/// and show nothing (the repository convention of db/modMDB_Func.h).
namespace MoveLogRepo {

/// The table's declaration, with a unique index on (`pmove_code`, `pmove_log_date`), held back by the
/// upgrade of a file whose rows hold a pair twice.
const TableDef& table();

/// The number of log rows of a movement under a log date.
qint32 count(qint64 pmoveCode, const QString& logDate);

/// Inserts the log row of a movement under a log date: a copy of every column of the movement row,
/// both audit stamps the logged-in user and the database's time. Returns the number of rows written:
/// 0 when the movement does not exist.
int insertFrom(qint64 pmoveCode, const QString& logDate);

/// Rewrites the log row of a movement under a log date from the movement row, the edit stamps the
/// logged-in user and the database's time; the insert stamps stay. Returns the number of rows written:
/// 0 when the log row or the movement does not exist.
int updateFrom(qint64 pmoveCode, const QString& logDate);

}  // namespace MoveLogRepo
