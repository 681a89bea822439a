#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "db/TableDef.h"
#include "movements/rows/GoodsGroup.h"
#include "movements/rows/StockLocation.h"
#include "movements/rows/StockMatrixOptions.h"

/// The statements of the stock matrix: its goods columns, its location rows and the stock sums of the
/// ledger, each one query. Failures throw AppError (DBQueryError) and show nothing (the repository
/// convention of db/modMDB_Func.h).
namespace StockMatrixRepo {

/// The goods groups of a business place (`office_code`, key above 1) that pass the name and class
/// filters, one per name and standard (letter case of A to Z aside), by name, then standard.
std::vector<GoodsGroup> goodsGroups(const StockMatrixFilter& filter);

/// A product that passes the name and class filters, of any business place, with its group and its
/// business place.
struct GroupProduct {
    qint64 prodCode = 0;
    GoodsGroup group;
    qint64 officeCode = 0;
};

/// Every product of any business place that passes the name and class filters: the products whose
/// movements the matrix counts.
std::vector<GroupProduct> filteredProducts(const StockMatrixFilter& filter);

/// One location row: a `client_site` pair with the names of its site and client.
struct LocationRow {
    StockLocation at = StockLocation::none();
    QString siteName;
    QString clientName;
};

/// The pairs of `client_site` whose client and site rows exist, with their names, of every business
/// place: with or without the locations of hidden sites, in the order asked (ties by site code, then
/// client code).
std::vector<LocationRow> locations(bool includeHiddenSites, StockMatrixRowOrder order);

/// Which movements a stock sum holds.
enum class StockRowPart {
    /// "입고" and "매입" arriving at the location.
    Arrivals = 0,
    /// "전표" items arriving at the location.
    VoucherArrivals = 1,
    /// "출고", "매출" and "전표" leaving the location (count and grade negative).
    Departures = 2,
};

/// The movement kinds of a stock sum, one bit each; the kinds of one part have bits of their own, so
/// that the stock rows of a place (one per goods group, part and kind) are the bits set over its sums.
namespace StockKindBit {
constexpr quint8 kIn = 1;           ///< "입고" arriving
constexpr quint8 kPurchase = 2;     ///< "매입" arriving
constexpr quint8 kVoucherIn = 4;    ///< "전표" arriving
constexpr quint8 kOut = 8;          ///< "출고" leaving
constexpr quint8 kSale = 16;        ///< "매출" leaving
constexpr quint8 kVoucherOut = 32;  ///< "전표" leaving
}  // namespace StockKindBit

/// The stock of one product at one location from the movements of one part, signed, with the kinds of
/// those movements (StockKindBit).
struct StockPart {
    qint64 prodCode = 0;
    StockLocation at = StockLocation::none();
    StockRowPart part = StockRowPart::Arrivals;
    double count = 0;
    double grade = 0;
    quint8 kinds = 0;
};

/// The ledger summed per product, location and kind in one query: every movement other than the
/// built-in row 1, of products that pass the name and class filters (any business place), dated not
/// later than the reference date when there is one (an empty date always counts). What arrives by
/// "입고" and "매입" (Arrivals); what arrives by "전표" (VoucherArrivals: its arriving quantities at
/// voucherArrivalDepot, the quantities that left its source anywhere else); and, negative, what leaves
/// by "출고", "매출" and "전표" (Departures). A product may have one sum per arriving kind at a location,
/// so two of its sums can share a part; a location or product no movement reaches has none. Products
/// the register lacks are not looked up here: the caller drops what it cannot place.
///
/// Each side walks its covering index in its own order, so nothing is sorted and the table is never
/// read; the movements of one product at one place in one part follow each other there and are added
/// up as they come, as the engine's TOTAL() adds them (db/EngineTotal.h: a count stored as text counts by
/// its number). Each sum is handed to `part` when its last movement is read and none is kept (a
/// product's arrivals by "입고" and "매입" can come as two sums). `part` must be quick and show nothing
/// (db/modMDB_Func.h DBQueryRows). Returns the number of sums handed on.
///
/// `steps`: a stepped read (db/SteppedRead.h) stops each statement once it has held the file for
/// DBReadRuns::stepMs(), where the next movement is of another product or place, and goes on after that place
/// in a statement of its own, so that no statement holds the file long (each sees the state at its start);
/// `onlyProduct` reads the sums of one product alone.
struct StockReadSteps {
    bool stepped = false;
    std::optional<qint64> onlyProduct;
    /// Called before each statement.
    std::function<void()> beforeStep;
};
int readStockParts(const StockMatrixFilter& filter, StockLocation voucherArrivalDepot,
                   const std::function<void(const StockPart&)>& part, const StockReadSteps& steps = {});

/// The two statements readStockParts runs, with their values (for the benchmark and the query-plan
/// check): the movements arriving at places, then those leaving them.
struct StockPartsStatements {
    BoundStatement arriving;
    BoundStatement leaving;
};
StockPartsStatements stockPartsStatements(const StockMatrixFilter& filter);

/// The stock of one product at one location from one side of the ledger's movements, signed (the batch
/// change of fee terms moves each product's own stock).
struct StockSum {
    qint64 prodCode = 0;
    StockLocation at = StockLocation::none();
    /// True for what leaves the location (count and grade negative), false for what arrives.
    bool leaving = false;
    double count = 0;
    double grade = 0;
};

/// The ledger summed by product and location in one grouped query: what arrives at a location by
/// "입고", "매입" and "전표" (a voucher item adds its arriving quantities at voucherArrivalDepot and its
/// leaving quantities anywhere else), and, negative, what leaves it by "출고", "매출" and "전표". Only
/// movements other than the built-in row 1, of products that pass the name and class filters (any
/// business place), dated not later than the reference date when there is one (an empty date always
/// counts). A product has at most one arriving and one leaving sum per location; a location or
/// product no movement reaches has none. The arriving sums come first, then the leaving ones, each in
/// ascending product code.
///
/// Each sum is handed to `sum` as the database reads it and none is kept, so memory does not grow with
/// the ledger; `sum` must be quick and show nothing (db/modMDB_Func.h DBQueryRows). Returns the number
/// of sums read.
int readStockSums(const StockMatrixFilter& filter, StockLocation voucherArrivalDepot,
                  const std::function<void(const StockSum&)>& sum);

/// The statement readStockSums runs, with its values (for the benchmark and the query-plan check).
BoundStatement stockSumsStatement(const StockMatrixFilter& filter, StockLocation voucherArrivalDepot);

/// The goods classes (`prod_classname`) of a business place's goods other than the built-in row, each
/// once, in ascending order: the entries of a class filter after "모두보기".
QStringList goodsClasses(qint64 officeCode);

}  // namespace StockMatrixRepo
