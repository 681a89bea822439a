#pragma once
#include <QString>
#include <QStringList>
#include <functional>

#include "db/TableDef.h"

/// One movement of the ledger as the equipment-fee calculator reads it.
struct FeeMove {
    qint64 pmove_code = 0;
    qint64 prod_code = 0;
    QString prod_classname;
    QString pmove_check;
    qint64 out_site = 1;
    qint64 out_client = 1;
    qint64 in_site = 1;
    qint64 in_client = 1;
    double outCount = 0;
    double outQuality = 0;
    double inCount = 0;
    double inQuality = 0;
    QString pmove_price_md;
    double pmove_price_month = 0;
    double pmove_price_day = 0;
    QString pmove_date_in;
    QString pmove_date_end;
};

/// The equipment-fee calculator's read of the movement ledger `product_move` joined with `product`.
/// Failures throw DBQueryError and show nothing (the repository convention of db/modMDB_Func.h).
namespace FeeMoveRepo {

/// Every stock-in, stock-out and voucher item (row 1 and the built-in goods left out) dated up to the
/// end date (an empty date included), of the goods of the classes given (empty: every class), handed
/// to `each` in the order the spans are built: by goods, date, stock-ins before voucher items before
/// stock-outs, then key. Streamed: nothing of the ledger is kept here.
void forEachMove(const QStringList& classNames, const QString& endDate, const std::function<void(const FeeMove&)>& each);

/// The statement forEachMove runs, for the benchmark's query plan.
BoundStatement movesStatement(const QStringList& classNames, const QString& endDate);

}  // namespace FeeMoveRepo
