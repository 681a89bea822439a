#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "db/EngineTotal.h"
#include "movements/rows/StockLocation.h"

/// The in/out summary of one location ("입,출고 집계표"): per goods name and standard, what reached the
/// location ("투입") or left it ("환수") date by date, and in the "환수" view what remains there.
///
/// The quantities follow the stock rule, one rule for every reader: at its destination a stock-in
/// ("입고") counts its in-counts, a voucher item ("전표") its in-counts when the destination is the
/// voucher depot (2, 7) and its out-counts elsewhere, a purchase ("매입") adds its date and goods but no
/// quantity; from its source every movement counts its out-counts. Each movement is counted once.
/// "잔    량" adds the stock-ins and voucher arrivals (not the purchases) and takes off every departure.
///
/// The movements are summed in groups of one kind, goods name and standard, date, destination and source,
/// each count as the database's TOTAL sums it (db/EngineTotal.h); a cell adds its groups' quantities in the order of kind,
/// then the other location. Time and memory follow the location's movements and the cells they reach,
/// not its goods times its dates.
namespace InOutSummary {

enum class View { In, Out };

struct Query {
    StockLocation location{SiteCode(1), ClientCode(1)};
    View view = View::In;
    /// Part of a goods name, taken literally; empty for every goods.
    QString nameText;
};

/// A goods record: its code, name and standard (missing texts empty).
struct Goods {
    qint64 code = 0;
    QString name;
    QString stand;
};

/// One movement as the ledger holds it: texts as the database's UTF-8 (a missing text empty), valid only
/// while the movement is handed on; the counts in-count, in-defects, out-count, out-defects as the
/// database's sums take them (a missing one null, a count stored as text by its number).
struct Move {
    QByteArrayView kind;
    QByteArrayView date;
    qint64 prodCode = 0;
    StockLocation destination{SiteCode(1), ClientCode(1)};
    StockLocation source{SiteCode(1), ClientCode(1)};
    std::array<EngineNumber, 4> counts;
};

/// The reads of the report. Each throws AppError when the database fails.
class Source {
public:
    virtual ~Source() = default;
    /// The goods of the given codes whose name contains the name text (an empty text: all of them).
    virtual std::vector<Goods> goods(const std::vector<qint64>& codes, const QString& nameText) = 0;
    /// Hands on the movements (row 1 aside, every kind and goods) into the location when `arriving`, then
    /// those out of it and not into it when `leaving`.
    virtual void moves(StockLocation at, bool arriving, bool leaving, const std::function<void(const Move&)>& each) = 0;
};

/// The filled cells of a goods row among its date columns: one per date in the "투입" view and a
/// usable/defective pair per date in the "환수" view, empty where no movement reaches.
class RowCells {
public:
    struct Cell {
        int column = 0;
        double value = 0;
    };

    RowCells() = default;
    /// Cells by column, ascending.
    RowCells(size_t columns, std::vector<Cell> filled) : m_columns(columns), m_filled(std::move(filled)) {}

    /// The number of columns, filled or not.
    size_t size() const { return m_columns; }
    /// A column's value; nothing where no movement reaches.
    std::optional<double> operator[](size_t column) const;
    /// The filled cells, by column.
    const std::vector<Cell>& filled() const { return m_filled; }

private:
    size_t m_columns = 0;
    std::vector<Cell> m_filled;
};

/// One goods row: its cells and the remaining quantity ("환수" only).
struct Row {
    QString name;
    QString stand;
    RowCells cells;
    std::optional<double> remain;
};

struct Result {
    /// The date columns, ascending: the dates of the movements (every kind and goods) into the location
    /// ("투입") or out of it ("환수"), an empty date as ""; none when the location has no movement in the
    /// view's direction.
    QStringList dates;
    /// Ascending by name, then standard: the goods with a movement in the view's direction.
    std::vector<Row> rows;
};

/// Computes the report from the reads, all of one committed state of the database (db/DBReadRun.h):
/// they are made again when another PC saved between them. Throws what the reads throw.
Result run(const Query& query, Source& source);

}  // namespace InOutSummary
