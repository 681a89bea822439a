#include "movements/rules/StockMatrix.h"

#include <QHash>
#include <algorithm>
#include <cmath>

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

/// Two texts equal as the database's NOCASE comparison sees them.
bool asciiFoldedEqual(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return false;
    }
    return true;
}

/// Orders two texts as the database's NOCASE comparison does: A to Z folded to a to z, then by code
/// point (the order of their UTF-8 bytes), a text before every longer one it begins.
int compareNoCase(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x == y)
            continue;
        // Surrogates stand for code points above every other UTF-16 unit.
        const auto rank = [](char16_t u) {
            return u >= 0xD800 && u <= 0xDFFF ? int(u) + 0x2000 : u >= 0xE000 ? int(u) - 0x800 : int(u);
        };
        return rank(x) < rank(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool sameGroup(const GoodsGroup& a, const GoodsGroup& b)
{
    return asciiFoldedEqual(a.name, b.name) && asciiFoldedEqual(a.stand, b.stand);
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

namespace {

/// The goods group of each product: the number of its column when it has one, a number after the
/// columns otherwise.
class Numbering {
public:
    /// Nothing (-1) for a product the register lacks.
    qint64 groupOf(qint64 prodCode) const
    {
        const auto at = std::lower_bound(m_products.begin(), m_products.end(), prodCode,
                                         [](const std::pair<qint64, quint32>& p, qint64 code) { return p.first < code; });
        return at != m_products.end() && at->first == prodCode ? qint64(at->second) : -1;
    }
    /// Sorted by product code.
    std::vector<std::pair<qint64, quint32>> m_products;
};

}  // namespace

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
        const Numbering groups = numberGroups(
            m, orEmpty([&] { return StockMatrixRepo::filteredProducts(filter); }, m_passFailures), filter.officeCode);
        std::vector<QString> names;
        names.reserve(m.m_columns.size());
        for (const GoodsGroup& group : m.m_columns)
            names.push_back(group.name);
        m.m_spans = SpanSameHeaders(names);
        m.m_rows =
            orEmpty([&] { return StockMatrixRepo::locations(m_options.includeHiddenSites, m_options.rowOrder); }, m_passFailures);
        // With no column or no row there is no cell to fill: the ledger is not read.
        const bool anySum = !m.m_columns.empty() && !m.m_rows.empty() && fillCells(m, filter, groups);
        addTotals(m, anySum);
        if (m_options.hiddenRow)
            m.m_hiddenRow = m.rowOf(*m_options.hiddenRow);
        return m;
    }

private:
    /// Adds the ledger's stock into the cells it reaches; false when the ledger gave no stock row (or
    /// its read failed).
    ///
    /// Every goods group and every location gets a small number: the columns and the matrix's rows keep
    /// their own (a location's first row), the groups and places outside the matrix follow them. The
    /// ledger's sums per product, place and part become one sortable key each (place, group, part), so
    /// one sort both counts the stock rows and brings the cells in the matrix's order; no text is
    /// compared or hashed per sum.
    bool fillCells(StockMatrix& m, const StockMatrixFilter& filter, const Numbering& groups)
    {
        QHash<quint64, quint32> placeIds;
        placeIds.reserve(m.rowCount() * 2);
        for (int r = m.rowCount() - 1; r >= 0; --r)  // the first row of a location wins
            placeIds.insert(locationKey(m.m_rows[size_t(r)].at), quint32(r));
        quint32 nextPlace = quint32(m.rowCount());

        struct Sum {
            quint64 key;
            double value;
        };
        std::vector<Sum> sums;
        qint64 lastProduct = 0;
        qint64 lastGroup = -1;
        quint64 lastPlace = 0;
        quint32 lastPlaceId = 0;
        bool anyPlace = false;
        const bool withGrade = m_options.countWithGrade;
        orEmpty(
            [&] {
                return StockMatrixRepo::readStockParts(
                    filter, m_options.voucherArrivalDepot, [&](const StockMatrixRepo::StockPart& part) {
                        // Both sides come by product, so one product's sums follow each other.
                        if (part.prodCode != lastProduct || lastGroup < 0) {
                            lastProduct = part.prodCode;
                            lastGroup = groups.groupOf(part.prodCode);
                        }
                        if (lastGroup < 0)
                            return;  // goods the register lacks count nowhere
                        const quint64 place = locationKey(part.at);
                        if (!anyPlace || place != lastPlace) {
                            lastPlace = place;
                            anyPlace = true;
                            auto at = placeIds.find(place);
                            if (at == placeIds.end())
                                at = placeIds.insert(place, nextPlace++);
                            lastPlaceId = *at;
                        }
                        sums.push_back({(quint64(lastPlaceId) << 33) | (quint64(lastGroup) << 2) | quint64(part.part),
                                        withGrade ? part.count + part.grade : part.count});
                    });
            },
            m_passFailures);
        if (sums.empty())
            return false;
        std::sort(sums.begin(), sums.end(), [](const Sum& a, const Sum& b) { return a.key < b.key; });

        const bool shown = m_progress && m_options.progress == StockMatrixProgress::PerStockRow;
        if (shown) {
            int stockRows = 0;
            for (size_t i = 0; i < sums.size(); ++i)
                stockRows += i == 0 || sums[i].key != sums[i - 1].key;
            m_progress->progressStart(stockRows);
        }
        const quint64 rows = quint64(m.rowCount());
        const quint64 columns = quint64(m.columnCount());
        for (size_t i = 0; i < sums.size(); ++i) {
            const quint64 key = sums[i].key;
            if (shown && (i == 0 || key != sums[i - 1].key))
                m_progress->progressStep();
            const quint64 row = key >> 33;
            const quint64 column = (key >> 2) & 0x7fffffffu;
            if (row >= rows || column >= columns)
                continue;
            if (!m.m_cells.empty() && m.m_cells.back().row == int(row) && m.m_cells.back().column == int(column))
                m.m_cells.back().value += sums[i].value;
            else
                m.m_cells.push_back({int(row), int(column), sums[i].value});
        }
        if (shown)
            m_progress->progressEnd();
        return true;
    }

    /// Makes the columns from the products and numbers every product's group. A group has a column when
    /// a product of the business place (other than the built-in row) is in it, and shows the first of
    /// those products' spellings of its name and of its standard (spellings differ in letters A to Z
    /// only, so the order of their UTF-16 units is that of their bytes); the columns go by name, then
    /// standard, as the database orders them.
    static Numbering numberGroups(StockMatrix& m, const std::vector<StockMatrixRepo::GroupProduct>& unordered, qint64 officeCode)
    {
        std::vector<const StockMatrixRepo::GroupProduct*> products;
        products.reserve(unordered.size());
        for (const StockMatrixRepo::GroupProduct& product : unordered)
            products.push_back(&product);
        std::sort(products.begin(), products.end(),
                  [](const StockMatrixRepo::GroupProduct* a, const StockMatrixRepo::GroupProduct* b) {
                      const int byName = compareNoCase(a->group.name, b->group.name);
                      if (byName != 0)
                          return byName < 0;
                      return compareNoCase(a->group.stand, b->group.stand) < 0;
                  });
        // Each run of one group: its column, or -1.
        std::vector<qint32> columnOfRun;
        std::vector<quint32> runOfProduct(products.size());
        for (size_t i = 0; i < products.size(); ++i) {
            const StockMatrixRepo::GroupProduct& product = *products[i];
            if (i == 0 || !sameGroup(products[i - 1]->group, product.group))
                columnOfRun.push_back(-1);
            runOfProduct[i] = quint32(columnOfRun.size() - 1);
            if (product.officeCode != officeCode || product.prodCode <= 1)
                continue;
            qint32& column = columnOfRun.back();
            if (column < 0) {
                column = qint32(m.m_columns.size());
                m.m_columns.push_back(product.group);
            } else {
                // Name and standard each show their first spelling.
                GoodsGroup& shown = m.m_columns[size_t(column)];
                if (product.group.name < shown.name)
                    shown.name = product.group.name;
                if (product.group.stand < shown.stand)
                    shown.stand = product.group.stand;
            }
        }
        // Groups without a column are numbered after the columns.
        std::vector<quint32> numberOfRun(columnOfRun.size());
        quint32 next = quint32(m.m_columns.size());
        for (size_t r = 0; r < columnOfRun.size(); ++r)
            numberOfRun[r] = columnOfRun[r] >= 0 ? quint32(columnOfRun[r]) : next++;
        Numbering numbering;
        numbering.m_products.reserve(products.size());
        for (size_t i = 0; i < products.size(); ++i)
            numbering.m_products.emplace_back(products[i]->prodCode, numberOfRun[runOfProduct[i]]);
        std::sort(numbering.m_products.begin(), numbering.m_products.end());
        return numbering;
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
