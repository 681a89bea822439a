/*
 * Describes the two movement lists as tables of columns, each with a header, a width and a
 * function that takes its cell from a row. StockMoves and PurchaseSales assemble the columns and
 * wrap the window's filters in a query that MovementGrid runs on each fill. A fill hands the whole
 * read to the grid through Rows, while fillRow rereads one movement and writes its cells singly.
 * Grid columns count from 1 and the vectors from 0, so the conversions between them must stay in
 * step.
 */
#include "movements/windows/MovementGrids.h"

#include <QStringList>
#include <QVariant>

#include "core/AppState.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadRowSource.h"
#include "grid/SpreadTypes.h"
#include "grid/modSpread60.h"

namespace {

constexpr double kQuantityLimit = 999999999.99;

/// One column: header, default width and the cell of a row.
struct Column {
    QString header;
    double width;
    std::function<QVariant(const MovementListRow&)> cell;
};

// Puts the code into the variant as an integer, so fillRow writes it with toString and not through
// its branch for doubles.
QVariant code(qint64 value)
{
    return QVariant(qlonglong(value));
}

/// Columns 1 to 10: key, kind and the four location parts.
std::vector<Column> leadingColumns()
{
    return {
        {QStringLiteral("물품 이동 code"), 8, [](const MovementListRow& r) { return code(r.pmove_code); }},
        {QStringLiteral("구    분"), 5.75, [](const MovementListRow& r) { return QVariant(r.pmove_check); }},
        {QStringLiteral("반출현장 code"), 8, [](const MovementListRow& r) { return code(r.pmove_out_site); }},
        {QStringLiteral("반출현장"), 7, [](const MovementListRow& r) { return QVariant(r.out_site_name); }},
        {QStringLiteral("반출업체 code"), 8, [](const MovementListRow& r) { return code(r.pmove_out_client); }},
        {QStringLiteral("반출업체"), 7, [](const MovementListRow& r) { return QVariant(r.out_client_name); }},
        {QStringLiteral("반입현장 code"), 8, [](const MovementListRow& r) { return code(r.pmove_in_site); }},
        {QStringLiteral("반입현장"), 7, [](const MovementListRow& r) { return QVariant(r.in_site_name); }},
        {QStringLiteral("반입업체 code"), 8, [](const MovementListRow& r) { return code(r.pmove_in_client); }},
        {QStringLiteral("반입업체"), 7, [](const MovementListRow& r) { return QVariant(r.in_client_name); }},
        {QStringLiteral("물 품 명"), 6.37, [](const MovementListRow& r) { return QVariant(r.prod_name); }},
    };
}

// Both lists append these last, which lets DesignQuantityColumns work from the first one's number
// alone.
std::vector<Column> quantityColumns()
{
    return {
        {QStringLiteral("반출수량"), 7, [](const MovementListRow& r) { return QVariant(r.pmove_out_count); }},
        {QStringLiteral("반출등급"), 7, [](const MovementListRow& r) { return QVariant(r.pmove_out_quality); }},
        {QStringLiteral("반입수량"), 7, [](const MovementListRow& r) { return QVariant(r.pmove_in_count); }},
        {QStringLiteral("반입등급"), 7, [](const MovementListRow& r) { return QVariant(r.pmove_in_quality); }},
    };
}

/// The rows of a read as the grid takes them in one step.
class Rows final : public SpreadRowSource {
public:
    // Holds references, not copies: the columns and rows must outlive the object. In fill both
    // live until setDataSource has returned.
    Rows(const std::vector<Column>& columns, const std::vector<MovementListRow>& rows) : m_columns(columns), m_rows(rows) {}
    int columnCount() const override { return int(m_columns.size()); }
    QString columnName(int c) const override { return m_columns[size_t(c)].header; }
    int rowCount() const override { return int(m_rows.size()); }
    // Row and column count from 0 here, unlike the grid's own column numbers.
    QVariant value(int r, int c) const override { return m_columns[size_t(c)].cell(m_rows[size_t(r)]); }

private:
    const std::vector<Column>& m_columns;
    const std::vector<MovementListRow>& m_rows;
};

/// A movement grid: its columns, the query of its window and the read of a saved movement.
class MovementGrid final : public GridSource {
public:
    using Query = std::function<std::vector<MovementListRow>()>;
    MovementGrid(std::vector<Column> columns, Query query) : m_columns(std::move(columns)), m_query(std::move(query)) {}

    int columnCount() const override { return int(m_columns.size()); }
    // Takes the grid's column number: 1 reads entry 0. A number outside 1 to columnCount() makes
    // at() throw std::out_of_range.
    QString header(int col) const override { return m_columns.at(size_t(col - 1)).header; }
    double width(int col) const override { return m_columns.at(size_t(col - 1)).width; }

    int fill(SpreadGrid& grid) const override
    {
        // Queries anew on every fill, so the window's current filters apply; the return value is
        // the number of rows read.
        const std::vector<MovementListRow> rows = m_query();
        grid.setDataSource(Rows(m_columns, rows));
        return int(rows.size());
    }

    bool fillRow(SpreadGrid& grid, int row, qint64 key) const override
    {
        // When the saved movement cannot be read, the grid row stays untouched and the caller gets
        // false.
        const std::optional<MovementListRow> saved = MovementListRepo::savedMove(key);
        if (!saved)
            return false;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const QVariant value = m_columns[c].cell(*saved);
            // Fifteen significant digits keep large quantities out of exponent form and hide
            // binary rounding: 1234567.5 stays "1234567.5", where the default six digits would
            // give "1.23457e+06", and 0.1 + 0.2 gives "0.3".
            grid.SetText(int(c) + 1, row,
                         value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 15) : value.toString());
        }
        return true;
    }

private:
    std::vector<Column> m_columns;
    Query m_query;
};

}  // namespace

namespace MovementGrids {

std::shared_ptr<const GridSource> StockMoves(std::function<MovementListRepo::StockMoveFilter()> filter)
{
    std::vector<Column> columns = leadingColumns();
    // These two become columns 12 and 13 after the eleven leading ones, so the quantities take 14
    // to 17 in this list.
    columns.push_back({QStringLiteral("규    격"), 5.75, [](const MovementListRow& r) { return QVariant(r.prod_stand); }});
    columns.push_back({QStringLiteral("차량번호"), 7, [](const MovementListRow& r) { return QVariant(r.prod_car_number); }});
    for (Column& c : quantityColumns())
        columns.push_back(std::move(c));
    // The lambda keeps its own copy of the filter function and calls it when the query runs, so
    // the grid source can be made before the user has set a filter.
    return std::make_shared<MovementGrid>(std::move(columns), [filter] { return MovementListRepo::stockMoves(filter()); });
}

std::shared_ptr<const GridSource> PurchaseSales(std::function<QStringList()> kinds, std::function<QString()> goodsName)
{
    // Eleven leading columns and four quantities make 15; the quantities start at column 12 here.
    std::vector<Column> columns = leadingColumns();
    for (Column& c : quantityColumns())
        columns.push_back(std::move(c));
    // The office code is a global read when the query runs, not when the grid source is made.
    return std::make_shared<MovementGrid>(
        std::move(columns), [kinds, goodsName] { return MovementListRepo::purchaseSales(kinds(), goodsName(), g_nOfficeCode); });
}

void DesignQuantityColumns(SpreadGrid& grid, int firstQuantityColumn)
{
    // The codes are hidden but still filled, each directly before the name it belongs to. The
    // numbers follow the order in leadingColumns() and must change with it.
    for (int col : {3, 5, 7, 9})
        SetColHidden(grid, col, true);
    // Covers four columns: a first column of 14 gives 14 to 17, and 12 gives 12 to 15.
    for (int col = firstQuantityColumn; col < firstQuantityColumn + 4; ++col) {
        SetNumberCell(grid, col, 2);
        // The two limit calls name no column themselves, so they stay next to the SetNumberCell
        // call of the column they are meant for.
        grid.setTypeNumberMax(kQuantityLimit);
        grid.setTypeNumberMin(-kQuantityLimit);
    }
}

}  // namespace MovementGrids
