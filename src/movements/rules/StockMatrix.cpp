#include "movements/rules/StockMatrix.h"

#include <QHash>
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

/// Fills a matrix from what its queries gave.
class StockMatrixBuilder {
public:
    StockMatrixBuilder(const StockMatrixOptions& options, StockMatrixProgressSink* progress) : m_options(options), m_progress(progress) {}

    StockMatrix build(std::vector<GoodsGroup> columns, std::vector<StockMatrixRepo::LocationRow> rows,
                      const std::vector<StockMatrixRepo::GroupProduct>& products, const std::vector<StockMatrixRepo::StockSum>& sums)
    {
        StockMatrix m;
        m.m_columns = std::move(columns);
        std::vector<QString> names;
        names.reserve(m.m_columns.size());
        for (const GoodsGroup& group : m.m_columns)
            names.push_back(group.name);
        m.m_spans = SpanSameHeaders(names);
        m.m_rows = std::move(rows);
        m.m_cells.assign(m.m_rows.size() * m.m_columns.size(), kEmpty);
        fillCells(m, products, sums);
        addTotals(m);
        if (m_options.hiddenRow)
            m.m_hiddenRow = m.rowOf(*m_options.hiddenRow);
        return m;
    }

private:
    /// Where each stock sum lands: its row and column, or -1 when its location has no row or its
    /// product no column.
    struct Target {
        int row;
        int column;
    };

    std::vector<Target> targets(const StockMatrix& m, const std::vector<StockMatrixRepo::GroupProduct>& products,
                                const std::vector<StockMatrixRepo::StockSum>& sums) const
    {
        QHash<QString, int> columnByGroup;
        for (int c = 0; c < m.columnCount(); ++c)
            columnByGroup.insert(groupKey(m.m_columns[size_t(c)]), c);
        QHash<qint64, int> columnByProduct;
        for (const StockMatrixRepo::GroupProduct& product : products) {
            const auto it = columnByGroup.constFind(groupKey(product.group));
            if (it != columnByGroup.constEnd())
                columnByProduct.insert(product.prodCode, *it);
        }
        QHash<quint64, int> rowByLocation;
        for (int r = m.rowCount() - 1; r >= 0; --r)  // the first row of a location wins
            rowByLocation.insert(locationKey(m.m_rows[size_t(r)].at), r);

        std::vector<Target> result;
        result.reserve(sums.size());
        for (const StockMatrixRepo::StockSum& sum : sums) {
            const int column = columnByProduct.value(sum.prodCode, -1);
            const int row = column < 0 ? -1 : rowByLocation.value(locationKey(sum.at), -1);
            result.push_back({row, row < 0 ? -1 : column});
        }
        return result;
    }

    void add(StockMatrix& m, const Target& target, const StockMatrixRepo::StockSum& sum) const
    {
        if (target.row < 0)
            return;
        double& cell = m.m_cells[size_t(target.row) * m.m_columns.size() + size_t(target.column)];
        const double value = m_options.countWithGrade ? sum.count + sum.grade : sum.count;
        cell = std::isnan(cell) ? value : cell + value;
    }

    void fillCells(StockMatrix& m, const std::vector<StockMatrixRepo::GroupProduct>& products,
                   const std::vector<StockMatrixRepo::StockSum>& sums)
    {
        if (sums.empty())
            return;
        const std::vector<Target> where = targets(m, products, sums);
        const bool shown = m_progress && m_options.progress != StockMatrixProgress::None;
        if (m_options.progress == StockMatrixProgress::PerLocationRow) {
            // The sums of each row are added when the fill reaches that row.
            std::vector<int> firstOfRow(size_t(m.rowCount()) + 1, 0);
            for (const Target& t : where) {
                if (t.row >= 0)
                    ++firstOfRow[size_t(t.row) + 1];
            }
            for (size_t r = 1; r < firstOfRow.size(); ++r)
                firstOfRow[r] += firstOfRow[r - 1];
            std::vector<int> byRow(size_t(firstOfRow.back()));
            std::vector<int> next(firstOfRow.begin(), firstOfRow.end() - 1);
            for (int i = 0; i < int(where.size()); ++i) {
                if (where[size_t(i)].row >= 0)
                    byRow[size_t(next[size_t(where[size_t(i)].row)]++)] = i;
            }
            if (shown)
                m_progress->progressStart(m.rowCount());
            for (int r = 0; r < m.rowCount(); ++r) {
                for (int k = firstOfRow[size_t(r)]; k < firstOfRow[size_t(r) + 1]; ++k)
                    add(m, where[size_t(byRow[size_t(k)])], sums[size_t(byRow[size_t(k)])]);
                if (shown)
                    m_progress->progressStep();
            }
        } else {
            if (shown)
                m_progress->progressStart(int(sums.size()));
            for (size_t i = 0; i < sums.size(); ++i) {
                add(m, where[i], sums[i]);
                if (shown)
                    m_progress->progressStep();
            }
        }
        if (shown)
            m_progress->progressEnd();
    }

    bool inDepotGroup(StockLocation at) const
    {
        for (const StockLocation& depot : m_options.depotGroup) {
            if (depot == at)
                return true;
        }
        return false;
    }

    void addTotals(StockMatrix& m) const
    {
        const size_t columns = m.m_columns.size();
        m.m_siteTotals.assign(columns, 0);
        m.m_depotTotals.assign(columns, 0);
        for (int r = 0; r < m.rowCount(); ++r) {
            std::vector<double>& totals = inDepotGroup(m.m_rows[size_t(r)].at) ? m.m_depotTotals : m.m_siteTotals;
            const double* cells = m.m_cells.data() + size_t(r) * columns;
            for (size_t c = 0; c < columns; ++c) {
                if (!std::isnan(cells[c]))
                    totals[c] += cells[c];
            }
        }
    }

    const StockMatrixOptions& m_options;
    StockMatrixProgressSink* m_progress;
};

StockMatrix BuildStockMatrix(const StockMatrixOptions& options, const StockMatrixFilter& filter, StockMatrixProgressSink* progress)
{
    std::vector<GoodsGroup> columns = orEmpty([&] { return StockMatrixRepo::goodsGroups(filter); });
    std::vector<StockMatrixRepo::LocationRow> rows =
        orEmpty([&] { return StockMatrixRepo::locations(options.includeHiddenSites, options.rowOrder); });
    std::vector<StockMatrixRepo::GroupProduct> products;
    std::vector<StockMatrixRepo::StockSum> sums;
    // With no column or no row there is no cell to fill: the ledger is not read.
    if (!columns.empty() && !rows.empty()) {
        products = orEmpty([&] { return StockMatrixRepo::filteredProducts(filter); });
        sums = orEmpty([&] { return StockMatrixRepo::stockSums(filter, options.voucherArrivalDepot); });
    }
    return StockMatrixBuilder(options, progress).build(std::move(columns), std::move(rows), products, sums);
}
