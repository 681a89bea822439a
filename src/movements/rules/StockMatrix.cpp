#include "movements/rules/StockMatrix.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/AppError.h"
#include "core/DUTextFormat.h"
#include "db/modMDB_Func.h"

namespace {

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

/// Runs a query of the matrix; a refused one shows the database layer's box and gives nothing, or, when
/// the caller handles failures itself, passes the failure on.
template <class Query>
auto orEmpty(Query query, bool passFailures) -> decltype(query())
{
    try {
        return query();
    } catch (const AppError& error) {
        if (passFailures)
            throw;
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
    const auto at = std::lower_bound(m_cells.begin(), m_cells.end(), std::pair{row, column},
                                     [](const FilledCell& cell, const std::pair<int, int>& wanted) {
                                         return std::pair{cell.row, cell.column} < wanted;
                                     });
    if (at == m_cells.end() || at->row != row || at->column != column)
        return std::nullopt;
    return at->value;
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
    StockMatrixBuilder(const StockMatrixOptions& options, StockMatrixProgressSink* progress, bool passFailures)
        : m_options(options), m_progress(options.progress == StockMatrixProgress::None ? nullptr : progress),
          m_passFailures(passFailures)
    {
    }

    StockMatrix build(const StockMatrixFilter& filter)
    {
        StockMatrix m;
        m.m_columns = orEmpty([&] { return StockMatrixRepo::goodsGroups(filter); }, m_passFailures);
        std::vector<QString> names;
        names.reserve(m.m_columns.size());
        for (const GoodsGroup& group : m.m_columns)
            names.push_back(group.name);
        m.m_spans = SpanSameHeaders(names);
        m.m_rows = orEmpty([&] { return StockMatrixRepo::locations(m_options.includeHiddenSites, m_options.rowOrder); },
                           m_passFailures);
        // With no column or no row there is no cell to fill: the ledger is not read.
        const bool anySum = !m.m_columns.empty() && !m.m_rows.empty() && fillCells(m, filter);
        addTotals(m, anySum);
        if (m_options.hiddenRow)
            m.m_hiddenRow = m.rowOf(*m_options.hiddenRow);
        return m;
    }

private:
    /// Adds the ledger's stock rows into the cells they reach; false when the ledger gave no stock row
    /// (or its read failed).
    bool fillCells(StockMatrix& m, const StockMatrixFilter& filter)
    {
        const std::vector<StockMatrixRepo::StockRow> stock =
            orEmpty([&] { return StockMatrixRepo::stockRows(filter, m_options.voucherArrivalDepot); }, m_passFailures);
        if (stock.empty())
            return false;
        QHash<QString, int> columnByGroup;
        for (int c = 0; c < m.columnCount(); ++c)
            columnByGroup.insert(groupKey(m.m_columns[size_t(c)]), c);
        QHash<quint64, int> rowByLocation;
        for (int r = m.rowCount() - 1; r >= 0; --r)  // the first row of a location wins
            rowByLocation.insert(locationKey(m.m_rows[size_t(r)].at), r);

        const bool shown = m_progress && m_options.progress == StockMatrixProgress::PerStockRow;
        if (shown)
            m_progress->progressStart(int(stock.size()));
        // The stock rows come by location, so the cells of one row are made together; the key of a
        // cell is its row and column, in the order the matrix keeps them.
        std::unordered_map<quint64, double> sums;
        for (const StockMatrixRepo::StockRow& row : stock) {
            if (shown)
                m_progress->progressStep();
            const int r = rowByLocation.value(locationKey(row.at), -1);
            if (r < 0)
                continue;
            const int c = columnByGroup.value(groupKey(row.group), -1);
            if (c < 0)
                continue;
            const double value = m_options.countWithGrade ? row.count + row.grade : row.count;
            const auto [cell, added] = sums.try_emplace((quint64(quint32(r)) << 32) | quint32(c), value);
            if (!added)
                cell->second += value;
        }
        if (shown)
            m_progress->progressEnd();
        m.m_cells.reserve(sums.size());
        for (const auto& [key, value] : sums)
            m.m_cells.push_back({int(key >> 32), int(key & 0xffffffffu), value});
        std::sort(m.m_cells.begin(), m.m_cells.end(), [](const StockMatrix::FilledCell& a, const StockMatrix::FilledCell& b) {
            return std::pair{a.row, a.column} < std::pair{b.row, b.column};
        });
        return true;
    }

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
        auto cell = m.m_cells.cbegin();
        for (int r = 0; r < m.rowCount(); ++r) {
            std::vector<double>& totals = inDepotGroup(m.m_rows[size_t(r)].at) ? m.m_depotTotals : m.m_siteTotals;
            for (; cell != m.m_cells.cend() && cell->row == r; ++cell)
                totals[size_t(cell->column)] += cell->value;
            if (shown)
                m_progress->progressStep();
        }
        if (shown)
            m_progress->progressEnd();
    }

    const StockMatrixOptions& m_options;
    StockMatrixProgressSink* m_progress;
    bool m_passFailures;
};

StockMatrix BuildStockMatrix(const StockMatrixOptions& options, const StockMatrixFilter& filter,
                             StockMatrixProgressSink* progress)
{
    return StockMatrixBuilder(options, progress, false).build(filter);
}

StockMatrix BuildStockMatrixOrThrow(const StockMatrixOptions& options, const StockMatrixFilter& filter,
                                    StockMatrixProgressSink* progress)
{
    return StockMatrixBuilder(options, progress, true).build(filter);
}
