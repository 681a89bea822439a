#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "db/TableDef.h"
#include "db/modMDB_Func.h"

/// The kept fee states `product_fee_state`: per goods item and date (the first day of a year), the
/// spans the goods has open at the start of that date, packed (calc/rules/FeeState.h), and the state's
/// tag (calc/rules/FeeStateDigest.h), so that the fee runs of a report start there instead of at the
/// ledger's first movement. The program makes a state when a run first needs it and keeps it (the states
/// of three dates at most); triggers drop every state that a write makes wrong, in the write's own
/// transaction: a movement inserted, changed or deleted drops the states of its goods (before and after a
/// change) dated after the movement's date, and a goods row inserted, deleted or given another code drops
/// its states. A write that passes the triggers by (a tool that turns them off, a damaged file) or a state
/// written by another hand is caught by the tag. Reads and writes throw AppError and show nothing
/// (db/modMDB_Func.h's repository convention).
namespace FeeStateRepo {

/// The table's declaration, with its unique index on goods and date and the six triggers.
const TableDef& table();

/// True when the open database has the table with all its columns (a file opened read-only and not brought
/// up to date may lack it). What a writable file lacks of it (another tool dropped the table or a column
/// while the program runs) is made again, with its index and triggers, once the reads of the caller's run
/// are over (DBAfterReads), in a write transaction of its own. Shows nothing.
bool available();

/// A goods item as the fee runs take it: its code and class ("" for none, classless then true).
struct Goods {
    qint64 code = 0;
    QString className;
    bool classless = false;
};
/// The goods (the built-in row left out) of the classes given (exact texts; empty for every class),
/// by code.
std::vector<Goods> goods(const QStringList& classNames);

/// How many goods the register holds (the built-in row left out).
qint64 goodsCount();

/// For each goods that has a state dated on or before `date`, the latest such date.
QHash<qint64, QString> latestDates(const QString& date);

/// The states of the goods from `firstCode` to `lastCode` at any of the dates (at every date when none
/// are given), by code and date, read on the connection given (the program's own when null): each goods'
/// code, the state's date, its size in bytes and, when that is at most `largest`, its bytes, and its tag
/// (both valid during the call only). The bytes of a larger state are not read from the file: they come
/// empty, as do those of a value that is no blob (the program keeps none such; its size counts 0); the
/// tag comes empty when there is none (a state of an earlier build) or it is no blob of a few bytes.
void states(
    DBReadConnection* connection, qint64 firstCode, qint64 lastCode, const QStringList& dates, qint64 largest,
    const std::function<void(qint64 code, const QString& date, qint64 size, QByteArrayView bytes, QByteArrayView digest)>& each);

/// The bytes of one kept state, read whole; empty when there is none or it is no blob.
QByteArray stateBytes(DBReadConnection* connection, qint64 code, const QString& date);

/// The states to keep, by goods code, each with its tag: hands each to `each` and gives true when it
/// handed on all of them.
using StateSource =
    std::function<bool(const std::function<void(qint64 code, QByteArrayView bytes, QByteArrayView digest)>& each)>;

/// Keeps states of one date (replacing any kept for the same goods and date) in one write transaction,
/// written a few hundred at a time as `states` hands them on, when nothing was committed since `mark` was
/// read and the program's connection is free to write (no transaction of a caller open, not
/// read-only), and drops the states of every date but this one and the two latest others, so that what
/// is kept stays a few years' worth at most. False when nothing was kept (also when `states` could not
/// hand on all of them); shows nothing and throws nothing. When it kept them and no other connection
/// committed since `mark`, `markAfter` (when given) is the mark right after the write, at which the file
/// is what it was at `mark` but for the states written.
bool store(const QString& date, const StateSource& states, const DBCommitMark& mark,
           std::optional<DBCommitMark>* markAfter = nullptr);

/// A state to write: its goods, date, bytes and tag.
struct KeptState {
    qint64 code = 0;
    QString date;
    QByteArray bytes;
    QByteArray digest;
};
/// Writes states (replacing any kept for the same goods and date), within the caller's transaction.
/// Throws AppError.
void replace(const std::vector<KeptState>& states);
/// Drops every state of a goods, within the caller's transaction. Throws AppError.
void removeGoods(qint64 code);

}  // namespace FeeStateRepo

/// Registers the tables of the calculations (the kept fee states) with the schema registry, after the
/// tables of the goods and the movements whose writes their triggers follow. The program's main() and
/// the test fixtures call it before a database is made or opened; calling it again changes nothing.
void RegisterCalcTables();
