#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "movements/rows/StockLocation.h"

/// The in/out summary of one location ("입,출고 집계표"): per goods name and standard, what reached the
/// location ("투입") or left it ("환수") date by date, and in the "환수" view what remains there.
///
/// The quantities follow the stock rule, one rule for every reader: at its destination a stock-in
/// ("입고") counts its in-counts, a voucher item ("전표") its in-counts when the destination is the
/// voucher depot (2, 7) and its out-counts elsewhere, a purchase ("매입") adds its date and goods but no
/// quantity; from its source every movement counts its out-counts. Each movement is counted once.
/// "잔    량" adds the stock-ins and voucher arrivals (not the purchases) and takes off every departure.
namespace InOutSummary {

enum class View { In, Out };

struct Query {
    StockLocation location{SiteCode(1), ClientCode(1)};
    View view = View::In;
    /// Part of a goods name, taken literally; empty for every goods.
    QString nameText;
};

/// The movements of one kind, goods name, standard, date, destination and source, summed by the
/// database. Missing texts read as empty, missing counts as 0.
struct MoveGroup {
    QString kind;
    QString name;
    QString stand;
    QString date;
    StockLocation destination{SiteCode(1), ClientCode(1)};
    StockLocation source{SiteCode(1), ClientCode(1)};
    double inCount = 0;
    double inQuality = 0;
    double outCount = 0;
    double outQuality = 0;
};

/// The reads of the report. Each throws AppError when the database fails.
class Source {
public:
    virtual ~Source() = default;
    /// The distinct dates of the movements (row 1 aside, every kind, no name condition) into the location
    /// ("투입") or out of it ("환수"), ascending; an empty date as "".
    virtual QStringList dates(const Query& query) = 0;
    /// The movements (row 1 aside) into or out of the location whose goods name contains the name text,
    /// grouped as MoveGroup.
    virtual std::vector<MoveGroup> moves(const Query& query) = 0;
};

/// One goods row: its cells, one per date in the "투입" view and a usable/defective pair per date in the
/// "환수" view (empty where no movement reaches), and the remaining quantity ("환수" only).
struct Row {
    QString name;
    QString stand;
    std::vector<std::optional<double>> cells;
    std::optional<double> remain;
};

struct Result {
    /// The date columns, ascending; none when the location has no movement in the view's direction.
    QStringList dates;
    /// Ascending by name, then standard.
    std::vector<Row> rows;
};

/// Computes the report from the reads. Throws what the reads throw.
Result run(const Query& query, Source& source);

/// The quantity a movement group brings to its destination under the stock rule (0 for a purchase);
/// usable and defective as a pair.
std::pair<double, double> arriving(const MoveGroup& group);
/// The quantity a movement group takes from its source: its out-counts.
std::pair<double, double> leaving(const MoveGroup& group);

}  // namespace InOutSummary
