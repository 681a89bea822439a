#include "movements/rules/StockMatrix.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/AppError.h"
#include "core/DUTextFormat.h"
#include "db/modMDB_Func.h"

namespace {

constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();

/// A text as the database's NOCASE comparison sees it: A to Z folded to a to z, nothing else changed.
QString asciiFolded(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}

/// The hash key of a goods group: name and standard folded, apart by a character no name holds.
QString groupKey(const GoodsGroup& group)
{
    return asciiFolded(group.name) + QChar(0x1F) + asciiFolded(group.stand);
}

quint64 locationKey(StockLocation at)
{
    return (quint64(at.site()) << 32) ^ quint64(quint32(at.client()));
}

/// Runs a query of the matrix; a refused one shows the database layer's box and gives nothing.
template <class Query>
auto orEmpty(Query query) -> decltype(query())
{
    try {
        return query();
    } catch (const AppError& error) {
        ShowDBQueryFailure(error);
        return {};
    }
}

}  // namespace

std::vector<HeaderSpan> SpanSameHeaders(const std::vector<QString>& names)
{
    std::vector<HeaderSpan> spans;
    int first = 0;
    for (int i = 1; i <= int(names.size()); ++i) {
        if (i < int(names.size()) && asciiFolded(names[size_t(i)]) == asciiFolded(names[size_t(first)]))
            continue;
        if (i - first > 1)
            spans.push_back({first, i - first});
        first = i;
    }
    return spans;
}

QString StockTotalText(double value)
{
    const double whole = std::round(value);  // halves away from zero
    if (whole == 0)
        return QString();
    return DUTextFormat::FormatValue(whole, QStringLiteral("#,##0"));
}

std::optional<double> StockMatrix::cell(int row, int column) const
{
    const double value = m_cells[size_t(row) * m_columns.size() + size_t(column)];
    if (std::isnan(value))
        return std::nullopt;
    return value;
}

std::optional<int> StockMatrix::columnOf(const GoodsGroup& group) const
{
    const QString key = groupKey(group);
    for (int c = 0; c < columnCount(); ++c) {
        if (groupKey(m_columns[size_t(c)]) == key)
            return c;
    }
    return std::nullopt;
}

std::optional<int> StockMatrix::rowOf(StockLocation at) const
{
    for (int r = 0; r < rowCount(); ++r) {
        if (m_rows[size_t(r)].at == at)
            return r;
    }
    return std::nullopt;
}

/// Makes a matrix: columns and rows from their queries, cells summed from the ledger as it is read.
class StockMatrixBuilder {
public:
    StockMatrixBuilder(const StockMatrixOptions& options, StockMatrixProgressSink* progress)
        : m_options(options), m_progress(options.progress == StockMatrixProgress::None ? nullptr : progress)
    {
    }

    StockMatrix build(const StockMatrixFilter& filter)
    {
        StockMatrix m;
        m.m_columns = orEmpty([&] { return StockMatrixRepo::goodsGroups(filter); });
        std::vector<QString> names;
        names.reserve(m.m_columns.size());
        for (const GoodsGroup& group : m.m_columns)
            names.push_back(group.name);
        m.m_spans = SpanSameHeaders(names);
        m.m_rows = orEmpty([&] { return StockMatrixRepo::locations(m_options.includeHiddenSites, m_options.rowOrder); });
        m.m_cells.assign(m.m_rows.size() * m.m_columns.size(), kEmpty);
        // With no column or no row there is no cell to fill: the ledger is not read.
        const bool anySum = !m.m_cells.empty() && fillCells(m, filter);
        addTotals(m, anySum);
        if (m_options.hiddenRow)
            m.m_hiddenRow = m.rowOf(*m_options.hiddenRow);
        return m;
    }

private:
    /// Sums the ledger into the cells; false when the ledger gave no sum (or its read failed).
    bool fillCells(StockMatrix& m, const StockMatrixFilter& filter)
    {
        const std::vector<StockMatrixRepo::GroupProduct> products =
            orEmpty([&] { return StockMatrixRepo::filteredProducts(filter); });
        QHash<QString, int> columnByGroup;
        for (int c = 0; c < m.columnCount(); ++c)
            columnByGroup.insert(groupKey(m.m_columns[size_t(c)]), c);
        QHash<qint64, int> columnByProduct;
        std::vector<qint64> readOrder;  // the products that have a column, in the order the ledger is read
        for (const StockMatrixRepo::GroupProduct& product : products) {
            const auto it = columnByGroup.constFind(groupKey(product.group));
            if (it != columnByGroup.constEnd()) {
                columnByProduct.insert(product.prodCode, *it);
                readOrder.push_back(product.prodCode);
            }
        }
        std::sort(readOrder.begin(), readOrder.end());
        QHash<quint64, int> rowByLocation;
        for (int r = m.rowCount() - 1; r >= 0; --r)  // the first row of a location wins
            rowByLocation.insert(locationKey(m.m_rows[size_t(r)].at), r);

        const size_t columns = m.m_columns.size();
        LedgerProgress progress(m_options.progress == StockMatrixProgress::WhileReadingLedger ? m_progress : nullptr, readOrder);
        int read = 0;
        try {
            read =
                StockMatrixRepo::readStockSums(filter, m_options.voucherArrivalDepot, [&](const StockMatrixRepo::StockSum& sum) {
                    progress.reached(sum);
                    const int column = columnByProduct.value(sum.prodCode, -1);
                    if (column < 0)
                        return;
                    const int row = rowByLocation.value(locationKey(sum.at), -1);
                    if (row < 0)
                        return;
                    double& cell = m.m_cells[size_t(row) * columns + size_t(column)];
                    const double value = m_options.countWithGrade ? sum.count + sum.grade : sum.count;
                    cell = std::isnan(cell) ? value : cell + value;
                });
        } catch (const AppError& error) {
            progress.end();
            ShowDBQueryFailure(error);
            return false;
        }
        progress.end();
        return read > 0;
    }

    /// The progress window while the ledger is read: opened at the first sum, advanced to the position of
    /// each sum's product among the products read (arrivals first, then departures).
    class LedgerProgress {
    public:
        LedgerProgress(StockMatrixProgressSink* sink, const std::vector<qint64>& products) : m_sink(sink), m_products(products) {}
        void reached(const StockMatrixRepo::StockSum& sum)
        {
            if (!m_sink)
                return;
            const int total = 2 * int(m_products.size());
            if (!m_started) {
                m_sink->progressStart(total);
                m_started = true;
            }
            const auto at = std::lower_bound(m_products.begin(), m_products.end(), sum.prodCode);
            const int position = int(at - m_products.begin()) + (sum.leaving ? int(m_products.size()) : 0);
            advanceTo(std::min(position, total));
        }
        void end()
        {
            if (!m_started)
                return;
            advanceTo(2 * int(m_products.size()));
            m_sink->progressEnd();
            m_started = false;
        }

    private:
        void advanceTo(int position)
        {
            for (; m_steps < position; ++m_steps)
                m_sink->progressStep();
        }
        StockMatrixProgressSink* m_sink;
        const std::vector<qint64>& m_products;
        bool m_started = false;
        int m_steps = 0;
    };

    bool inDepotGroup(StockLocation at) const
    {
        for (const StockLocation& depot : m_options.depotGroup) {
            if (depot == at)
                return true;
        }
        return false;
    }

    /// Sums every location row into the totals, one step of the progress window per row when it
    /// follows the location rows (and the ledger gave any sum).
    void addTotals(StockMatrix& m, bool anySum) const
    {
        const size_t columns = m.m_columns.size();
        m.m_siteTotals.assign(columns, 0);
        m.m_depotTotals.assign(columns, 0);
        const bool shown = m_progress && anySum && m_options.progress == StockMatrixProgress::PerLocationRow;
        if (shown)
            m_progress->progressStart(m.rowCount());
        for (int r = 0; r < m.rowCount(); ++r) {
            std::vector<double>& totals = inDepotGroup(m.m_rows[size_t(r)].at) ? m.m_depotTotals : m.m_siteTotals;
            const double* cells = m.m_cells.data() + size_t(r) * columns;
            for (size_t c = 0; c < columns; ++c) {
                if (!std::isnan(cells[c]))
                    totals[c] += cells[c];
            }
            if (shown)
                m_progress->progressStep();
        }
        if (shown)
            m_progress->progressEnd();
    }

    const StockMatrixOptions& m_options;
    StockMatrixProgressSink* m_progress;
};

StockMatrix BuildStockMatrix(const StockMatrixOptions& options, const StockMatrixFilter& filter,
                             StockMatrixProgressSink* progress)
{
    return StockMatrixBuilder(options, progress).build(filter);
}
