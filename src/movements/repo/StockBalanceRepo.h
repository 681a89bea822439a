#pragma once
#include <QtGlobal>
#include <limits>
#include <vector>

#include "db/TableDef.h"
#include "movements/rows/StockLocation.h"

/// The stock balance `product_stock`: the stock rule's two sums of every product at every place, kept
/// by triggers on the movement ledger in the transaction of each write, so no write path (a save, a
/// voucher, a batch change, a mass delete, an edit of kind or place) can leave it behind the ledger.
/// A file made before it gets it filled from the ledger when the schema is brought up to date.
/// Failures throw AppError and show nothing (the repository convention of db/modMDB_Func.h).
namespace StockBalanceRepo {

/// The table's declaration: one row per product and place that a movement reached (a row that sums to
/// 0 stays), its unique index on product and place, the three triggers on `product_move`, and the
/// statement that fills it from the ledger.
const TableDef& table();

/// The kept sums of a product at a place: usable count and grade count, 0 and 0 when no movement
/// reached it.
struct Balance {
    double count = 0;
    double grade = 0;
};
Balance at(StockLocation place, qint64 prodCode);

/// The statement `at` runs, with its values (for the benchmark and the query-plan check).
BoundStatement atStatement(StockLocation place, qint64 prodCode);

/// The stock rule counted from the whole ledger for one product and place, as the balance is defined
/// (the floor of the benchmark and the reference of the check).
BoundStatement recountStatement(StockLocation place, qint64 prodCode);

/// A product and place where the kept balance and a recount of the ledger differ.
struct Difference {
    qint64 prodCode = 0;
    StockLocation place = StockLocation::none();
    Balance kept;
    Balance counted;
};

/// A range of goods codes, both ends included.
struct CodeRange {
    qint64 first = 0;
    qint64 last = 0;
};
/// Every code, the goods the register no longer holds included.
inline constexpr CodeRange kEveryCode{std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};

/// The parts a check reads one at a time: ranges of codes of `goodsPerPart` goods of the register each
/// (the last one fewer), ascending, that together cover every code, those of goods the register no
/// longer holds too. Throws AppError.
std::vector<CodeRange> codeParts(int goodsPerPart);

/// Recounts the ledger of the goods in the range and compares it with their kept balance: every product
/// and place whose sums differ by more than rounding (a missing row counts as 0 and 0), by product and
/// place. One statement, so it reads one committed state of the file. Reads only.
std::vector<Difference> differences(CodeRange codes = kEveryCode);

/// Empties the balance of the goods in the range and fills it again from their ledger, in one
/// transaction.
void rebuild(CodeRange codes = kEveryCode);

}  // namespace StockBalanceRepo
