#pragma once
#include <QString>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "movements/repo/StockMatrixRepo.h"
#include "movements/rows/GoodsGroup.h"
#include "movements/rows/StockLocation.h"
#include "movements/rows/StockMatrixOptions.h"

/// A run of neighbouring goods columns whose names are equal: their first header row shows one cell
/// across them. Columns count from 0 among the goods columns.
struct HeaderSpan {
    int first = 0;
    int count = 0;
    friend bool operator==(const HeaderSpan&, const HeaderSpan&) = default;
};

/// The runs of two or more neighbouring equal names (letter case of A to Z aside), the run that ends at
/// the last name included; a name that stands alone makes no run.
std::vector<HeaderSpan> SpanSameHeaders(const std::vector<QString>& names);

/// The total-row value as the matrix writes it ("#,###"): rounded to a whole number (halves away from
/// zero), thousands separators, a leading "-" when negative, and the empty text for 0.
QString StockTotalText(double value);

/// The stock on hand of goods groups at stock locations, derived from the movement ledger: one column
/// per goods group of the user's business place, one row per `client_site` location, and three totals
/// under them. Made by BuildStockMatrix, never stored; it holds no widget and is shown by the grid
/// renderer of the stock movements (movements/windows/StockMatrixSheet.h).
///
/// Rows and columns count from 0 here (grid row r + 1, grid column c + 5).
class StockMatrix {
public:
    /// The labels of the three total rows, in their order under the location rows.
    static inline const QString kSiteTotalLabel = QStringLiteral("현 장 계");
    static inline const QString kDepotTotalLabel = QStringLiteral("중기사업소");
    static inline const QString kGrandTotalLabel = QStringLiteral("합    계");

    const std::vector<GoodsGroup>& columns() const { return m_columns; }
    /// The merged name cells of the first header row.
    const std::vector<HeaderSpan>& nameSpans() const { return m_spans; }
    const std::vector<StockMatrixRepo::LocationRow>& rows() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return int(m_rows.size()); }

    /// The stock of a cell; nothing for a cell that no movement reaches (a cell whose movements add up
    /// to 0 holds 0).
    std::optional<double> cell(int row, int column) const;
    /// The rows of a goods column's cells that movements reach, ascending, and those cells' stock, one
    /// for one: all that is stored of the cells, so the matrix of many goods and places holds no more than
    /// the places that hold stock, column by column as a grid keeps them.
    std::span<const int> cellRows(int column) const;
    std::span<const double> cellValues(int column) const;
    /// The number of cells that movements reach (those of released columns left out).
    size_t filledCount() const { return m_filled; }
    /// Hands the cells of a goods column back to the system: the column then has none, its totals stay.
    /// A matrix written into a grid releases each column once the grid holds it, so that the cells are
    /// never kept twice over, once here and once in the grid (movements/windows/StockMatrixSheet.h).
    void releaseCells(int column);
    /// The sums of a goods column over the location rows outside the depot group ("현 장 계"), inside it
    /// ("중기사업소"), and both ("합    계"). Every location row counts, the hidden one too.
    double siteTotal(int column) const { return m_siteTotals[size_t(column)]; }
    double depotTotal(int column) const { return m_depotTotals[size_t(column)]; }
    double grandTotal(int column) const { return siteTotal(column) + depotTotal(column); }

    /// The location row hidden after the totals (its numbering skipped), or nothing.
    std::optional<int> hiddenRow() const { return m_hiddenRow; }
    /// The column of a goods group, by its name and standard as the database compares them; nothing
    /// when it has none.
    std::optional<int> columnOf(const GoodsGroup& group) const;
    /// The first row of a location; nothing when it has none.
    std::optional<int> rowOf(StockLocation at) const;

private:
    friend class StockMatrixBuilder;
    std::vector<GoodsGroup> m_columns;
    std::vector<HeaderSpan> m_spans;
    std::vector<StockMatrixRepo::LocationRow> m_rows;
    /// The cells of one goods column, by row, each array of its own and no longer than the cells: a
    /// column's cells go back to the system on their own (releaseCells), and none is moved as the matrix
    /// is made.
    struct CellColumn {
        std::vector<int> rows;
        std::vector<double> values;
    };
    std::vector<CellColumn> m_cells;
    size_t m_filled = 0;
    std::vector<double> m_siteTotals;
    std::vector<double> m_depotTotals;
    std::optional<int> m_hiddenRow;
};

/// The progress window of the window that makes a matrix, driven as its options ask
/// (StockMatrixOptions::progress), and only when the ledger gives at least one stock row. The
/// defaults do nothing.
class StockMatrixProgressSink {
public:
    virtual ~StockMatrixProgressSink() = default;
    /// The window opens for total steps.
    virtual void progressStart(int total) { (void)total; }
    virtual void progressStep() {}
    /// `count` steps at once, as so many progressStep() calls.
    virtual void progressSteps(int count)
    {
        for (int n = 0; n < count; ++n)
            progressStep();
    }
    /// The window closes (after progressStart only, when all its steps are made).
    virtual void progressEnd() {}
};

/// Makes the matrix of the options from the database, in the order goods columns, location rows, cells,
/// totals. The ledger is read once, summed per product, place and kind on its covering indexes
/// (StockMatrixRepo::readStockParts), and those sums are added into the cells they reach; time and
/// memory follow the movements read and the places that hold stock, not the goods times the places. A query the database refuses
/// shows the database layer's query box (db/modMDB_Func.h ShowDBQueryFailure) and counts as empty: no columns, no rows, or no
/// cell. Never throws. Its reads are of one committed state of the ledger (db/DBReadRun.h): the matrix is
/// made again when another PC saved between them.
///
/// The kept balance `product_stock` (movements/repo/StockBalanceRepo.h) is not read, not even without a
/// reference date, because it does not say what the matrix shows: it keeps a row at 0 for a product and
/// place whose movements were deleted or moved elsewhere, where the matrix shows an empty cell (and a
/// cell whose movements add up to 0 shows 0); it counts the built-in movement row 1, which the matrix
/// leaves out; and it holds one sum per product and place, where the stock report's progress counts the
/// stock rows of each kind.
StockMatrix BuildStockMatrix(const StockMatrixOptions& options, const StockMatrixFilter& filter,
                             StockMatrixProgressSink* progress = nullptr);

/// Makes the matrix as BuildStockMatrix does, for a window whose frame reports failures itself (the
/// stock report): a query the database refuses shows nothing here and throws its AppError, so that no
/// matrix with a part missing is shown as a result.
StockMatrix BuildStockMatrixOrThrow(const StockMatrixOptions& options, const StockMatrixFilter& filter,
                                    StockMatrixProgressSink* progress = nullptr);
