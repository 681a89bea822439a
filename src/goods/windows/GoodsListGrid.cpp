/*
 * Turns product rows into grid texts for two paths: fill writes the whole filtered list, fillRow
 * rewrites one row in place. Both take their texts from Cells, so its order decides which column a
 * value lands in and must agree with ListHeaders, kWidths, NumberColumns and kMarkColumn. Print
 * marks take a separate path through ShowPrintMark, because their cells carry a caption besides
 * the text.
 */
#include "goods/windows/GoodsListGrid.h"

#include <algorithm>

#include "goods/rules/GoodsColumnSet.h"
#include "goods/rules/GoodsNumbers.h"
#include "grid/SpreadGrid.h"
#include "movements/rules/Depreciation.h"

namespace {

/// Column widths in character widths of the grid's font.
constexpr double kWidths[32] = {8, 9, 10, 20, 16, 7, 12, 10, 10, 10, 12, 10, 15, 15, 12, 12,
                                9, 8, 8,  12, 12, 8, 12, 12, 14, 13, 12, 12, 13, 14, 8,  12};

QString number(double value)
{
    return GoodsNumbers::Text(value);
}

}  // namespace

GoodsListGrid::GoodsListGrid(std::function<ProductRepo::ListFilter()> filter) : m_filter(std::move(filter))
{
}

int GoodsListGrid::columnCount() const
{
    return int(GoodsColumnSet::ListHeaders().size());
}

QString GoodsListGrid::header(int col) const
{
    // Grid columns count from 1 and the list from 0, so column 1 reads entry 0 and a col of 0
    // would be out of range.
    return GoodsColumnSet::ListHeaders().at(col - 1);
}

double GoodsListGrid::width(int col) const
{
    // At least as wide as the header on one line (a Hangul syllable takes two character widths), so
    // that no header wraps into a second line the header row cannot show.
    double headerWidth = 1;
    // Counting starts at 1, which leaves one spare character: five Hangul syllables give 1 + 5 × 2
    // = 11, which replaces a table width of 8 but not one of 12.
    for (const QChar c : header(col))
        headerWidth += c.unicode() >= 0x1100 ? 2 : 1;
    return std::max(kWidths[col - 1], headerWidth);
}

const std::vector<int>& GoodsListGrid::NumberColumns()
{
    // These are positions in the list Cells returns, counted from 1; inserting a field there
    // shifts the numbers behind it.
    static const std::vector<int> columns{13, 14, 15, 16, 24, 25, 27, 28, 29, 30};
    return columns;
}

QStringList GoodsListGrid::Cells(const ProductRow& r, Derived derived)
{
    double value = r.prod_price_remainder;
    double monthly = r.prod_car_repay_month;
    double balance = r.prod_car_repay_remainder;
    // Today ignores the three stored values altogether, so a row can show other figures after
    // fillRow than after fill.
    if (derived == Derived::Today) {
        const ProductDepreciation today = ProductDerivedValues(r.prod_buy_date, r.prod_price_in);
        value = today.value;
        monthly = today.monthly;
        balance = today.balance;
    }
    return {QString::number(r.prod_code),
            r.prod_check_print,
            r.prod_classname,
            r.prod_name,
            r.prod_stand,
            r.prod_unit,
            r.prod_prodcode,
            r.prod_con_num,
            r.prod_reg_num,
            r.prod_car_num,
            r.prod_buy_date,
            r.prod_boil_num,
            number(r.prod_price_in),
            number(value),
            number(r.prod_price_day),
            number(r.prod_price_month),
            r.prod_check_md,
            r.prod_check_one,
            r.prod_check_car,
            r.prod_car_name,
            r.prod_car_number,
            r.prod_car_people,
            r.prod_car_date_test,
            number(monthly),
            number(balance),
            r.prod_car_date_guar,
            number(r.prod_car_now_year),
            number(r.prod_car_prev_year),
            number(r.prod_car_pprev_year),
            number(r.prod_car_ppprev_year),
            r.prod_car_check_trouble,
            r.prod_car_agency};
}

int GoodsListGrid::fill(SpreadGrid& grid) const
{
    QStringList marks;
    FillGridRows(grid, GoodsColumnSet::ListHeaders(), [&](SpreadRowWriter& cells) {
        for (const ProductRow& row : ProductRepo::list(m_filter())) {
            for (const QString& text : Cells(row, Derived::Today))
                cells.append(text);
            // Collected in writing order, so that entry r belongs to grid row r + 1 when the
            // captions are set below.
            marks.append(row.prod_check_print);
        }
    });
    for (int r = 0; r < marks.size(); ++r)
        ShowPrintMark(grid, r + 1, marks.at(r));
    return int(marks.size());
}

bool GoodsListGrid::fillRow(SpreadGrid& grid, int row, qint64 key) const
{
    const std::optional<ProductRow> found = ProductRepo::byKey(key);
    // When the key finds no row, the grid row keeps its old texts and the caller learns it from
    // false.
    if (!found)
        return false;
    const QStringList texts = Cells(*found, Derived::Stored);
    for (int c = 1; c <= texts.size(); ++c) {
        // A plain cell write does not set the button's caption, so writing the mark here could
        // leave text and caption different.
        if (c != kMarkColumn)
            WriteGridCell(grid, c, row, texts.at(c - 1));
    }
    return true;
}

void ShowPrintMark(SpreadGrid& grid, int row, const QString& mark)
{
    grid.SetText(GoodsListGrid::kMarkColumn, row, mark);
    // setButtonText takes no position and works on the cell chosen by setCol and setRow, so both
    // must come first; the grid's current cell stays moved afterwards.
    grid.setCol(GoodsListGrid::kMarkColumn);
    grid.setRow(row);
    grid.setButtonText(mark);
}
