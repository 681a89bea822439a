#pragma once
#include <QString>
#include <QtGlobal>

/// The built-in rows: key 1 of every keyed table is made with the schema and stands for none ("없음"):
/// no goods, no site, no partner, no movement. It carries no real goods and no real place, and the
/// program's own keys count on from it.
namespace BuiltInRows {

/// The key of the built-in row.
inline constexpr qint64 kKey = 1;

/// The condition of every read of the movement ledger that leaves the built-in row out, over its key
/// column as the statement names it ("pmove_code", "m.pmove_code"): the stock matrix, the fee runs, the
/// lists, the summaries and the settlements take the same rows. It leaves out row 1 and nothing else:
/// a row under a key below 1, which only another tool writes, is a movement like any other, as the
/// stock rule and the stock it keeps count it.
inline QString CountedMovement(const QString& keyColumn)
{
    return keyColumn + QStringLiteral(" <> ") + QString::number(kKey);
}

}  // namespace BuiltInRows
