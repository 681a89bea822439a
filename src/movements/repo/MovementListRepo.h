#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "db/TableDef.h"
#include "movements/rows/MovementListRow.h"

/// The reads of the movement lists (the stock-in and stock-out list, the purchase and sale list): the
/// ledger joined with its goods and the names of its locations. Texts and dates reach the statements as
/// values. Failures throw AppError and show nothing (the repository convention of db/modMDB_Func.h).
namespace MovementListRepo {

/// The filters of the stock-in and stock-out list. Each name filter keeps the rows whose name contains
/// its text (a LIKE pattern "%" + text + "%", the text as typed, its wildcard characters acting as
/// such; an empty text matches every name).
struct StockMoveFilter {
    /// The kinds listed ("입고" and "출고" for "전체", or the one chosen).
    QStringList kinds;
    /// The period of `pmove_date_in`, both ends included, compared as "yyyy-mm-dd" texts; not applied
    /// when ignorePeriod is set (the "기간무시" box).
    QString dateFrom;
    QString dateTo;
    bool ignorePeriod = false;
    /// The goods name (`prod_name`).
    QString goodsName;
    /// The names of the source site, the source client, the destination site and the destination client.
    QString outSiteName;
    QString outClientName;
    QString inSiteName;
    QString inClientName;
};

/// The movements of the stock-in and stock-out list, of all business places, in key order: row 1 left
/// out; only movements whose goods, sites and clients all have their row; the period seeks the index on
/// `pmove_date_in`. Each row carries the names of the side its kind shows: a "입고" the destination's,
/// a "출고" the source's; the other side's names are empty. The lists are read in statements of a moment
/// each (db/SteppedRead.h), through the date index in its order where a period is given, else in key order.
std::vector<MovementListRow> stockMoves(const StockMoveFilter& filter);

/// The first statement stockMoves runs, with its values: for the benchmark and the query-plan check.
BoundStatement stockMovesStatement(const StockMoveFilter& filter);

/// The movements of the purchase and sale list, of all business places, in key order: row 1 left out,
/// only movements whose goods have their row, the kind one of kinds ("매입" and "매출" for "전체"), the
/// goods name containing goodsName (as StockMoveFilter). A name is given only for a site or client above 1 of the business place
/// officeCode; every other name (code 1, another business place, no row) is empty.
std::vector<MovementListRow> purchaseSales(const QStringList& kinds, const QString& goodsName, qint64 officeCode);

/// One movement as a list shows it after a save, whatever the list's filters: nullopt when the movement
/// or its goods row is missing. Each of the four location codes other than 1 carries its name, of any
/// business place (empty when its row is missing); a code of 1 carries an empty name.
std::optional<MovementListRow> savedMove(qint64 pmoveCode);

}  // namespace MovementListRepo
