/*
 * Writes a computed stock matrix into a spreadsheet grid and reads locations and goods groups back
 * out of it. DesignSheet must run first, since it sets up the two header rows and the hidden code
 * columns the other functions rely on. Showing a matrix then clears the grid, writes columns,
 * location rows and totals, and numbers the rows last. The grid itself carries the keys: site and
 * client codes in hidden cells, the goods key in the column tag, so later lookups need no matrix.
 */
#include "movements/windows/StockMatrixSheet.h"

#include <algorithm>

#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"
#include "movements/rules/StockMatrix.h"

namespace StockMatrixSheet {

namespace {

constexpr int kSiteCodeCol = 1;
constexpr int kSiteNameCol = 2;
constexpr int kClientCodeCol = 3;
constexpr int kClientNameCol = 4;
constexpr int kHeader1 = Spread::kHeader;
constexpr int kHeader2 = Spread::kHeader + 1;

void writeColumns(SpreadGrid& grid, const StockMatrix& matrix)
{
    // Three goods groups give 5 - 1 + 3 = 7 columns, the goods in 5 to 7.
    grid.setMaxCols(kFirstGoodsCol - 1 + matrix.columnCount());
    for (int c = 0; c < matrix.columnCount(); ++c) {
        const GoodsGroup& group = matrix.columns()[size_t(c)];
        const int col = kFirstGoodsCol + c;
        grid.SetText(col, kHeader1, group.name);
        grid.SetText(col, kHeader2, group.standHeader());
        grid.setCol(col);
        // The tag goes to the column selected just before; GroupOfColumn later rebuilds the goods
        // group from it.
        grid.setColTag(group.columnKey());
        SetNumberCell(grid, col, 0, true, Spread::kAll, true, false);
    }
    // Span positions count from 0 among the goods columns: a span with first 2 and count 3 covers
    // grid columns 7 to 9.
    for (const HeaderSpan& span : matrix.nameSpans())
        grid.AddCellSpan(kFirstGoodsCol + span.first, kHeader1, span.count, 1);
}

/// Writes the location rows and the cells; with `releasing` (the matrix itself), each goods column's
/// cells are handed back once the grid holds them.
void writeRows(SpreadGrid& grid, const StockMatrix& matrix, StockMatrix* releasing)
{
    SpreadModel& sheet = grid.sheet();
    for (int r = 0; r < matrix.rowCount(); ++r) {
        const auto& location = matrix.rows()[size_t(r)];
        const int row = r + 1;
        sheet.setValue(kSiteCodeCol, row, location.at.site());
        sheet.setValue(kSiteNameCol, row, location.siteName);
        sheet.setValue(kClientCodeCol, row, location.at.client());
        sheet.setValue(kClientNameCol, row, location.clientName);
    }
    // Only the cells that hold stock are written, column by column; the others stay empty.
    for (int c = 0; c < matrix.columnCount(); ++c) {
        sheet.setNumbers(kFirstGoodsCol + c, 1, matrix.cellRows(c), matrix.cellValues(c));
        // Released only after setNumbers has taken the values, and one column at a time, so at
        // most one column is held twice.
        if (releasing)
            releasing->releaseCells(c);
    }
}

void writeTotals(SpreadGrid& grid, const StockMatrix& matrix)
{
    // With 10 locations the totals stand in rows 11, 12 and 13. The labels and the functions below
    // must keep the same order, which RewriteTotals repeats.
    const int first = matrix.rowCount() + 1;
    const QString labels[] = {StockMatrix::kSiteTotalLabel, StockMatrix::kDepotTotalLabel, StockMatrix::kGrandTotalLabel};
    // Plain functions rather than member-function pointers: GCC 12's bounds sanitizer misreads an
    // index into an array of those.
    double (*const totals[])(const StockMatrix&, int) = {
        [](const StockMatrix& m, int c) { return m.siteTotal(c); },
        [](const StockMatrix& m, int c) { return m.depotTotal(c); },
        [](const StockMatrix& m, int c) { return m.grandTotal(c); },
    };
    for (int k = 0; k < 3; ++k) {
        const int row = first + k;
        grid.SetText(kClientNameCol, row, labels[k]);
        // The cells may already be released here, so the totals must come from what the matrix
        // keeps without them.
        for (int c = 0; c < matrix.columnCount(); ++c)
            grid.SetText(kFirstGoodsCol + c, row, StockTotalText(totals[k](matrix, c)));
    }
    grid.setCol(Spread::kAll);
    grid.setRow(first);
    grid.setRow2(first + 2);
    grid.setBackColor(kTotalRowColor);
}

void hideAndNumber(SpreadGrid& grid, const StockMatrix& matrix)
{
    // The index counts from 0 and grid rows from 1, hence the + 1 below. Without a hidden row the
    // row headers are left alone.
    const std::optional<int> hidden = matrix.hiddenRow();
    if (!hidden)
        return;
    grid.setCol(Spread::kAll);
    grid.setRow(*hidden + 1);
    grid.setRowHidden(true);
    int number = 0;
    // With three locations and hidden index 1, rows 1 to 6 get the headers 1, blank, 2, 3, 4, 5,
    // so the visible numbers have no gap.
    for (int row = 1; row <= grid.MaxRows(); ++row)
        grid.SetText(0, row, row == *hidden + 1 ? QString() : QString::number(++number));
}

}  // namespace

void DesignSheet(SpreadGrid& grid)
{
    CommonSpreadDesign(grid, true, true, true, true, true);
    grid.setUserColAction(0);
    grid.setScrollBarMode(3);
    // The second header row has to exist before the two-row spans below can cover it.
    grid.setColHeaderRows(2);
    ClearSheet(grid);
    grid.SetText(kSiteNameCol, kHeader1, QStringLiteral("현장"));
    grid.SetText(kClientNameCol, kHeader1, QStringLiteral("협력업체"));
    grid.AddCellSpan(kSiteNameCol, kHeader1, 1, 2);
    grid.AddCellSpan(kClientNameCol, kHeader1, 1, 2);
    grid.setColWidth(kSiteNameCol, 14);
    grid.setColWidth(kClientNameCol, 14);
    grid.setFrozenColCount(4);
    SetColHidden(grid, kClientCodeCol, true);
    SetColHidden(grid, kSiteCodeCol, true);
}

void ClearSheet(SpreadGrid& grid)
{
    grid.setMaxRows(0);
    grid.setMaxCols(kFirstGoodsCol - 1);
}

namespace {

void show(SpreadGrid& grid, const StockMatrix& matrix, StockMatrix* releasing)
{
    // Written with the grid's notifications off whatever the caller chose, then shown once: a header
    // change announced for each of thousands of goods columns costs far more than the writing.
    const bool redraw = grid.ReDraw();
    // The caller's setting was read first and is put back at the end, so a caller that had redraw
    // off keeps it off.
    grid.setReDraw(false);
    ClearSheet(grid);
    writeColumns(grid, matrix);
    // Three rows beyond the locations make room for the totals; an empty matrix still shows its
    // three total rows.
    grid.setMaxRows(matrix.rowCount() + 3);
    writeRows(grid, matrix, releasing);
    writeTotals(grid, matrix);
    hideAndNumber(grid, matrix);
    grid.setReDraw(redraw);
}

}  // namespace

void ShowMatrix(SpreadGrid& grid, const StockMatrix& matrix)
{
    show(grid, matrix, nullptr);
}

void ShowMatrix(SpreadGrid& grid, StockMatrix&& matrix)
{
    // Both arguments are the same object: it is read through the const reference and emptied
    // through the pointer, so the caller's matrix has no cells afterwards.
    show(grid, matrix, &matrix);
}

void RewriteTotals(SpreadGrid& grid, int col, int locationRows, const std::vector<StockLocation>& depotGroup)
{
    // A column outside the goods or a row count that leaves no room for three totals changes
    // nothing.
    if (col < kFirstGoodsCol || col > grid.MaxCols() || locationRows + 3 > grid.MaxRows())
        return;
    double site = 0;
    double depot = 0;
    for (int row = 1; row <= locationRows; ++row) {
        // A cell without a number converts to 0 and adds nothing to either sum.
        const double value = grid.sheet().value(col, row).toDouble();
        const std::optional<StockLocation> at = LocationOfRow(grid, row);
        // A row whose codes cannot be read counts towards the site total, not the depot.
        const bool inDepot = at && std::find(depotGroup.begin(), depotGroup.end(), *at) != depotGroup.end();
        (inDepot ? depot : site) += value;
    }
    // Location values 5, 3 and 2 with only the second in the depot group give 7, 3 and 10, in the
    // row order writeTotals uses.
    const double totals[] = {site, depot, site + depot};
    for (int k = 0; k < 3; ++k)
        grid.SetText(col, locationRows + 1 + k, StockTotalText(totals[k]));
}

std::optional<StockLocation> LocationOfRow(const SpreadGrid& grid, int row)
{
    if (row < 1 || row > grid.MaxRows())
        return std::nullopt;
    QString site;
    QString client;
    if (!grid.GetText(kSiteCodeCol, row, site) || !grid.GetText(kClientCodeCol, row, client))
        return std::nullopt;
    bool siteOk = false;
    bool clientOk = false;
    const qint64 siteCode = site.toLongLong(&siteOk);
    const qint64 clientCode = client.toLongLong(&clientOk);
    // Total rows have no codes written, and empty text fails the conversion, so they yield no
    // location; a code of 0 converts and is accepted.
    if (!siteOk || !clientOk)
        return std::nullopt;
    return StockLocation(SiteCode(siteCode), ClientCode(clientCode));
}

std::optional<GoodsGroup> GroupOfColumn(const SpreadGrid& grid, int col)
{
    // The location columns and columns past the last one are turned away before their tag is read.
    if (col < kFirstGoodsCol || col > grid.MaxCols())
        return std::nullopt;
    const QString key = grid.ColTagOf(col);
    if (key.isEmpty())
        return std::nullopt;
    return GoodsGroup::fromColumnKey(key);
}

}  // namespace StockMatrixSheet
