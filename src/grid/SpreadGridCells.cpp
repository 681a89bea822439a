// The cell, block, row/column and search operations of SpreadGrid.
#include <QHeaderView>
#include <cmath>

#include "grid/SpreadGrid.h"
#include "grid/SpreadHeaderView.h"
#include "grid/SpreadRowSource.h"

// Moving Col collapses the block to one column, so a caller that wants a wider block sets Col
// first and Col2 after it. In the other order the Col2 it set is lost.
void SpreadGrid::setCol(int col)
{
    m_col = Spread::normaliseCol(col);
    m_col2 = m_col;
}

// Collapses the block to one row as setCol does to one column: Row2 has to be set after Row.
void SpreadGrid::setRow(int row)
{
    m_row = row;
    m_row2 = row;
}

// Turns Col, Row, Col2 and Row2 into the block the setters work on. The corners are not put in
// order: with Col 5 and Col2 2 the result has c1 5 and c2 2, so code that loops over it sorts the
// ends itself.
SpreadGrid::Block SpreadGrid::block() const
{
    // Col2 is stored as it was given, whereas setCol has already normalised Col, so only Col2
    // needs it here.
    Block b{m_col, m_row, Spread::normaliseCol(m_col2), m_row2};
    // One end at kAll makes the block cover all columns, whatever the other end says. Both ends
    // then hold kAll, so callers need to test only c1 (and r1 for rows).
    if (b.c1 == Spread::kAll || b.c2 == Spread::kAll)
        b.c1 = b.c2 = Spread::kAll;
    if (b.r1 == Spread::kAll || b.r2 == Spread::kAll)
        b.r1 = b.r2 = Spread::kAll;
    // A block in header rows stays in the header row it starts in.
    if (Spread::headerIndex(b.r1) >= 0 || Spread::headerIndex(b.r2) >= 0)
        b.r2 = b.r1;
    return b;
}

// The shared path of the block's style setters. The model calls the edit with a style and a
// generation number g, which the setter stores beside the value. A generation of 0 means that the
// value was not set there, and getters such as FontSize then fall back to a default.
void SpreadGrid::editBlockStyle(const SpreadModel::StyleEdit& edit)
{
    const Block b = block();
    m_model->editStyle(b.c1, b.r1, b.c2, b.r2, edit);
    // The block may lie in header rows, which are drawn by header views of their own. The frozen
    // part has a second one, so both are repainted.
    m_header->viewport()->update();
    if (m_frozenHeader)
        m_frozenHeader->viewport()->update();
}

// --- values -----------------------------------------------------------------------------------------

void SpreadGrid::SetText(int col, int row, const QString& value)
{
    m_model->setValue(col, row, value);
    // The corner above the row headers is a separate widget showing a header text of column 0, so
    // it has to be told when such a text changes.
    if (Spread::normaliseCol(col) == 0 && Spread::headerIndex(row) >= 0)
        updateCorner();
}

bool SpreadGrid::GetText(int col, int row, QString& value) const
{
    // value is overwritten in either case, so a caller cannot keep a default in it. A cell inside
    // the grid with no text also gives false.
    if (!m_model->isCell(col, row)) {
        value.clear();
        return false;
    }
    value = m_model->text(col, row);
    return !value.isEmpty();
}

QString SpreadGrid::Text() const
{
    return m_model->text(m_col, m_row);
}

void SpreadGrid::setText(const QString& text)
{
    const Block b = block();
    // For all columns or rows the loop starts at 1, so header texts and the row-header column keep
    // what they hold. They are written only when Col or Row names them.
    const int c1 = b.c1 == Spread::kAll ? 1 : std::min(b.c1, b.c2);
    const int c2 = b.c1 == Spread::kAll ? MaxCols() : std::max(b.c1, b.c2);
    const int r1 = b.r1 == Spread::kAll ? 1 : std::min(b.r1, b.r2);
    const int r2 = b.r1 == Spread::kAll ? MaxRows() : std::max(b.r1, b.r2);
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            m_model->setValue(c, r, text);
}

// Reads the cell (Col, Row) alone, while the setter writes the whole block. The other cells of a
// widened block may hold different tags.
QString SpreadGrid::CellTag() const
{
    return m_model->style(m_col, m_row).cellTag.value;
}

void SpreadGrid::setCellTag(const QString& tag)
{
    // tag is captured by reference, so the edit has to run before this call returns.
    editBlockStyle([&tag](CellStyle& s, quint64 g) { s.cellTag.set(tag, g); });
}

QString SpreadGrid::Formula() const
{
    return m_model->formula(m_col, m_row);
}

void SpreadGrid::setFormula(const QString& formula)
{
    const Block b = block();
    // Formulas go into data cells only. With Col or Row at 0, or at -1 for all, the call does
    // nothing, unlike setText, which fills the whole grid for -1.
    if (b.c1 < 1 || b.r1 < 1)
        return;
    for (int r = std::min(b.r1, b.r2); r <= std::max(b.r1, b.r2); ++r)
        for (int c = std::min(b.c1, b.c2); c <= std::max(b.c1, b.c2); ++c)
            m_model->setFormula(c, r, formula);
}

void SpreadGrid::setDataSource(const SpreadRowSource& source)
{
    // The order matters from here on: the settings of rows and columns that no longer exist can be
    // dropped only once the model has its new size, and the frozen part is laid out last, when the
    // column widths are final.
    m_model->fill(source);
    forgetDroppedRowHeights();
    forgetDroppedColumnSettings();
    applyBodySpans();
    if (m_redraw)
        fitAllFigureColumns();
    else
        m_figureWidth.clear();
    updateFrozen();
}

void SpreadGrid::fillRows(const QStringList& headers, const std::function<void(SpreadRowWriter&)>& write)
{
    // The view has to be brought in line with the model after a failed fill as well, because the
    // model has changed by then. Both ways out of the fill therefore run the same steps.
    const auto settle = [this] {
        forgetDroppedRowHeights();
        forgetDroppedColumnSettings();
        applyBodySpans();
        if (m_redraw)
            fitAllFigureColumns();
        else
            m_figureWidth.clear();
        updateFrozen();
    };
    try {
        m_model->fillRows(headers, write);
    } catch (...) {
        settle();
        // A bare throw passes on the original exception with its own type, so the caller can still
        // catch what its write function threw.
        throw;
    }
    settle();
}

// --- cell style ---------------------------------------------------------------------------------------

int SpreadGrid::CellType() const
{
    return m_model->style(m_col, m_row).type();
}

void SpreadGrid::setCellType(int type)
{
    editBlockStyle([type](CellStyle& s, quint64 g) { s.cellType.set(type, g); });
}

void SpreadGrid::setTypeNumberDecPlaces(int places)
{
    editBlockStyle([places](CellStyle& s, quint64 g) { s.decPlaces.set(places, g); });
}

void SpreadGrid::setTypeNumberShowSep(bool on)
{
    editBlockStyle([on](CellStyle& s, quint64 g) { s.showSep.set(on, g); });
}

void SpreadGrid::setTypeNumberMin(double min)
{
    editBlockStyle([min](CellStyle& s, quint64 g) { s.numberMin.set(min, g); });
}

void SpreadGrid::setTypeNumberMax(double max)
{
    editBlockStyle([max](CellStyle& s, quint64 g) { s.numberMax.set(max, g); });
}

void SpreadGrid::setTypeHAlign(int align)
{
    editBlockStyle([align](CellStyle& s, quint64 g) { s.hAlign.set(align, g); });
}

void SpreadGrid::setTypeVAlign(int align)
{
    editBlockStyle([align](CellStyle& s, quint64 g) { s.vAlign.set(align, g); });
}

void SpreadGrid::setTypeNegRed(bool on)
{
    editBlockStyle([on](CellStyle& s, quint64 g) { s.negRed.set(on, g); });
}

// A cell whose lock was not set at all reads as unlocked.
bool SpreadGrid::Lock() const
{
    const CellStyle s = m_model->style(m_col, m_row);
    return s.lock.gen && s.lock.value;
}

void SpreadGrid::setLock(bool on)
{
    editBlockStyle([on](CellStyle& s, quint64 g) { s.lock.set(on, g); });
}

double SpreadGrid::FontSize() const
{
    const CellStyle s = m_model->style(m_col, m_row);
    if (s.fontSize.gen)
        return s.fontSize.value;
    // Without a size of its own the cell shows in the font of the view that draws it: the header's
    // font for a header row, the grid's for a data row.
    return (Spread::headerIndex(m_row) >= 0 ? m_header->font() : font()).pointSizeF();
}

void SpreadGrid::setFontSize(double points)
{
    // Written as a negated range test so that NaN is turned away too: every comparison with NaN is
    // false, and points <= 0 would let it through.
    if (!(points > 0 && points <= kMaxFontSize))
        return;
    editBlockStyle([points](CellStyle& s, quint64 g) { s.fontSize.set(points, g); });
}

bool SpreadGrid::FontBold() const
{
    const CellStyle s = m_model->style(m_col, m_row);
    return s.fontBold.gen ? s.fontBold.value : font().bold();
}

void SpreadGrid::setFontBold(bool on)
{
    editBlockStyle([on](CellStyle& s, quint64 g) { s.fontBold.set(on, g); });
}

quint32 SpreadGrid::BackColor() const
{
    const CellStyle s = m_model->style(m_col, m_row);
    // An unset background reads as white: 255 + 256·255 + 65536·255 = 16777215. An unset text
    // colour reads as 0, black.
    return s.backColor.gen ? s.backColor.value : 16777215u;
}

void SpreadGrid::setBackColor(quint32 colour)
{
    editBlockStyle([colour](CellStyle& s, quint64 g) { s.backColor.set(colour, g); });
}

quint32 SpreadGrid::ForeColor() const
{
    const CellStyle s = m_model->style(m_col, m_row);
    return s.foreColor.gen ? s.foreColor.value : 0u;
}

void SpreadGrid::setForeColor(quint32 colour)
{
    editBlockStyle([colour](CellStyle& s, quint64 g) { s.foreColor.set(colour, g); });
}

void SpreadGrid::setButtonText(const QString& text)
{
    editBlockStyle([&text](CellStyle& s, quint64 g) { s.buttonText.set(text, g); });
}

void SpreadGrid::setProtect(bool on)
{
    m_model->setProtect(on);
    viewport()->update();
}

// --- rows and columns -----------------------------------------------------------------------------------

bool SpreadGrid::RowHidden() const
{
    // Rows count from 1 here and from 0 in the view, hence the - 1. Header rows and -1 answer
    // false.
    return m_row >= 1 && m_row <= MaxRows() && isRowHidden(m_row - 1);
}

void SpreadGrid::setRowHidden(bool hidden)
{
    const Block b = block();
    // The block is cut to the data rows. Row 3 with Row2 8 in a grid of 5 rows gives 3..5, and a
    // block in header row 0 gives 1..0, so the loop does not run.
    const int r1 = b.r1 == Spread::kAll ? 1 : std::max(1, std::min(b.r1, b.r2));
    const int r2 = b.r1 == Spread::kAll ? MaxRows() : std::min(MaxRows(), std::max(b.r1, b.r2));
    // Painting waits for the whole block: hiding rows one by one while painting costs seconds on large grids.
    const bool many = r2 > r1;
    // With ReDraw off the update switch is left alone, so that the end of this method does not
    // turn painting on while the caller still wants it off.
    if (many && m_redraw)
        setUpdatesEnabled(false);
    for (int r = r1; r <= r2; ++r) {
        // The class name is needed: SpreadGrid's own setRowHidden(bool) hides the two-argument
        // method of QTableView. The frozen view shows the same rows and must hide the same ones,
        // or the two parts would no longer line up.
        QTableView::setRowHidden(r - 1, hidden);
        if (m_frozen)
            m_frozen->setRowHidden(r - 1, hidden);
    }
    if (many && m_redraw)
        setUpdatesEnabled(true);
}

bool SpreadGrid::ColHidden() const
{
    if (m_col == 0)
        return m_rowHeaderColHidden;
    return m_col >= 1 && m_col <= MaxCols() && isColumnHidden(m_col - 1);
}

void SpreadGrid::setColHidden(bool hidden)
{
    const Block b = block();
    // Column 0 is the row-header column: hiding it hides the row numbers (reports do so before printing).
    if (b.c1 != Spread::kAll && std::min(b.c1, b.c2) <= 0 && std::max(b.c1, b.c2) >= 0) {
        // Reached when column 0 lies anywhere in the block. Col 0 with Col2 2 switches the row
        // headers and then, in the loop below, columns 1 and 2. Col -1 leaves the row headers as
        // they are.
        m_rowHeaderColHidden = hidden;
        updateRowHeaderVisibility();
    }
    const int c1 = b.c1 == Spread::kAll ? 1 : std::max(1, std::min(b.c1, b.c2));
    const int c2 = b.c1 == Spread::kAll ? MaxCols() : std::min(MaxCols(), std::max(b.c1, b.c2));
    // Hiding is no width the user chose: it must not reach ColWidthChanged or the stored widths.
    m_programResize = true;
    for (int c = c1; c <= c2; ++c)
        setColumnHidden(c - 1, hidden);
    m_programResize = false;
    // A column shown again may hold figures written while it was hidden, so it is measured anew.
    // With painting off this waits until painting is switched on.
    for (int c = c1; !hidden && c <= c2 && m_redraw; ++c)
        fitColumnWhenSeen(c);
    updateFrozen();
}

double SpreadGrid::ColWidth(int col) const
{
    col = Spread::normaliseCol(col);
    // The stored width comes first because the column on screen may have been widened for its
    // figures. Only a column without a set width answers with what it shows, rounded to two
    // decimals: 50 pixels at 7 pixels a character give 7.14.
    if (m_colWidth.contains(col))
        return m_colWidth.value(col);
    const int px = col == 0 ? verticalHeader()->width() : columnWidth(col - 1);
    return qRound(px / charPixels() * 100.0) / 100.0;
}

void SpreadGrid::setColWidth(int col, double width)
{
    // The negated test also turns away NaN, which would pass width < 0 || width > kMaxColWidth.
    if (!(width >= 0 && width <= kMaxColWidth))
        return;
    col = Spread::normaliseCol(col);
    const int px = std::max(0, qRound(width * charPixels()));
    // Stays on until the figures are fitted too, so that neither the set width nor the widening
    // counts as a drag by the user.
    m_programResize = true;
    if (col == Spread::kAll) {
        for (int c = 1; c <= MaxCols(); ++c) {
            m_colWidth.insert(c, width);
            setColumnWidth(c - 1, px);
        }
    } else if (col == 0) {
        m_colWidth.insert(0, width);
        verticalHeader()->setFixedWidth(px);
    } else if (col <= MaxCols()) {
        m_colWidth.insert(col, width);
        setColumnWidth(col - 1, px);
    }
    // The width set is the least the column shows: its figures may still need more.
    if (col == Spread::kAll && m_redraw)
        fitAllFigureColumns();
    else if (col >= 1 && col <= MaxCols() && m_redraw)
        fitColumnWhenSeen(col);
    m_programResize = false;
    // A column right of the frozen part changes nothing there: a report that sizes thousands of date
    // columns one by one would otherwise lay the frozen part out again for each.
    if (col < 1 || col <= m_frozenCount)
        updateFrozen();
}

double SpreadGrid::RowHeight(int row) const
{
    // Heights are looked up from the most particular to the most general: the row's own, then the
    // one set for all rows, then the view's default size. A header row answers with the set header
    // height or, without one, the height the header has.
    if (Spread::headerIndex(row) >= 0)
        return m_headerRowHeight > 0 ? m_headerRowHeight : rowPoints(m_header->rowHeightPixels());
    if (row >= 1 && row <= MaxRows() && m_rowHeights.contains(row))
        return m_rowHeights.value(row);
    return m_rowHeightAll > 0 ? m_rowHeightAll : rowPoints(verticalHeader()->defaultSectionSize());
}

void SpreadGrid::setRowHeight(int row, double points)
{
    if (!std::isfinite(points) || points > kMaxRowHeight)
        return;
    const int px = rowPixels(points);
    if (Spread::headerIndex(row) >= 0) {
        m_headerRowHeight = points;
        m_header->setRowHeightPixels(px);
        if (m_frozenHeader)
            m_frozenHeader->setRowHeightPixels(px);
        // A new header height moves the top edge of the data area, so the view has to lay out its
        // parts again.
        updateGeometries();
        return;
    }
    QList<QTableView*> views{this};
    if (m_frozen)
        views << m_frozen;
    if (row == Spread::kAll) {
        m_rowHeightAll = points;
        // One height for every row through the default section size: no per-row sizes, so large grids
        // stay fast. Rows given their own height earlier take the new one too.
        for (auto it = m_rowHeights.cbegin(); it != m_rowHeights.cend(); ++it)
            for (QTableView* v : views)
                v->setRowHeight(it.key() - 1, px);
        m_rowHeights.clear();
        for (QTableView* v : views)
            v->verticalHeader()->setDefaultSectionSize(px);
        return;
    }
    if (row >= 1 && row <= MaxRows()) {
        m_rowHeights.insert(row, points);
        for (QTableView* v : views)
            v->setRowHeight(row - 1, px);
    }
}

int SpreadGrid::ColMerge() const
{
    return m_colMerge.value(m_col, 0);
}

void SpreadGrid::setColMerge(int mode)
{
    const Block b = block();
    const int c1 = b.c1 == Spread::kAll ? 1 : std::min(b.c1, b.c2);
    const int c2 = b.c1 == Spread::kAll ? MaxCols() : std::max(b.c1, b.c2);
    // Mode 0 removes the entry instead of storing it, so the map holds only columns that merge;
    // ColMerge reads a missing entry as 0.
    for (int c = c1; c <= c2; ++c) {
        if (mode == 0)
            m_colMerge.remove(c);
        else
            m_colMerge.insert(c, mode);
    }
    applyBodySpans();
}

QString SpreadGrid::ColTag() const
{
    return m_colTag.value(m_col);
}

int SpreadGrid::ColMergeOf(int col) const
{
    return m_colMerge.value(col, 0);
}

QString SpreadGrid::ColTagOf(int col) const
{
    return m_colTag.value(col);
}

void SpreadGrid::setColTag(const QString& tag)
{
    // Tags the single column Col; Col2 plays no part, unlike in setColMerge.
    m_colTag.insert(m_col, tag);
}

void SpreadGrid::InsertRows(int row, int count)
{
    if (row < 1 || row > MaxRows() || count <= 0)
        return;
    m_model->insertRowsKeep(row, count);
    // The view keeps hidden rows and heights by position, so they must follow the model. Inserting
    // 2 rows at 5 takes the settings of row 7 to row 9 and leaves those of row 4. The merged cells
    // come last, worked out from the moved rows.
    moveRowSettings(row, [row, count](int r) { return r >= row ? r + count : r; });
    applyBodySpans();
}

void SpreadGrid::DeleteRows(int row, int count)
{
    if (row < 1 || row > MaxRows() || count <= 0)
        return;
    m_model->deleteRowsKeep(row, count);
    // Deleting 2 rows at 5 maps rows 5 and 6 to 0 (dropped), row 7 to 5 and row 4 to itself.
    moveRowSettings(row, [row, count](int r) { return r >= row + count ? r - count : r >= row ? 0 : r; });
    applyBodySpans();
}

// Runs after the model has moved its rows. newRow has to return rows above from unchanged, because
// the heights of all rows go through it, while hidden rows are looked at only from there on.
void SpreadGrid::moveRowSettings(int from, const std::function<int(int)>& newRow)
{
    // Hidden rows and rows of their own height move with their rows; newRow answers 0 for a dropped row.
    // Rows above `from` stay where they are.
    if (verticalHeader()->hiddenSectionCount() == 0 && m_rowHeights.isEmpty())
        return;
    // The old state is gathered in full before the view is touched; moving row by row would
    // overwrite settings that are still to be read.
    std::vector<int> hidden;
    for (int r = from; r <= MaxRows(); ++r)
        if (isRowHidden(r - 1))
            hidden.push_back(r);
    QHash<int, double> heights;
    for (auto it = m_rowHeights.cbegin(); it != m_rowHeights.cend(); ++it) {
        const int to = newRow(it.key());
        if (to >= 1 && to <= MaxRows())
            heights.insert(to, it.value());
    }
    std::vector<bool> wanted(static_cast<size_t>(MaxRows()) + 1, false);
    for (int r : hidden) {
        const int to = newRow(r);
        if (to >= 1 && to <= MaxRows())
            wanted[size_t(to)] = true;
    }
    QList<QTableView*> views{this};
    if (m_frozen)
        views << m_frozen;
    if (m_redraw)
        setUpdatesEnabled(false);
    for (int r = from; r <= MaxRows(); ++r) {
        // Only rows whose state differs are switched, which spares the views a change for each row
        // of a large grid.
        if (isRowHidden(r - 1) == wanted[size_t(r)])
            continue;
        for (QTableView* v : views)
            v->setRowHidden(r - 1, wanted[size_t(r)]);
    }
    const int defaultPx = verticalHeader()->defaultSectionSize();
    // Each row that had a height of its own first goes back to the default. Otherwise it would
    // keep that height after the setting had moved on to another row.
    for (auto it = m_rowHeights.cbegin(); it != m_rowHeights.cend(); ++it)
        for (QTableView* v : views)
            v->setRowHeight(it.key() - 1, defaultPx);
    m_rowHeights = heights;
    for (auto it = m_rowHeights.cbegin(); it != m_rowHeights.cend(); ++it)
        for (QTableView* v : views)
            v->setRowHeight(it.key() - 1, rowPixels(it.value()));
    if (m_redraw)
        setUpdatesEnabled(true);
}

// Column-keyed settings of the view (widths, merge modes, tags, hidden columns) move with the columns.
namespace {
// Moves the entries of one column-keyed map; count is negative for a deletion. Deleting 2 columns
// at 3 drops keys 3 and 4 and turns 5 into 3. Inserting 2 at 3 turns 3 into 5. Keys left of col,
// the row-header column 0 among them, stay.
template <class T>
QHash<int, T> shiftColumnKeys(const QHash<int, T>& map, int col, int count, int maxCols)
{
    QHash<int, T> out;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        int c = it.key();
        if (count > 0 && c >= col)
            c += count;
        else if (count < 0 && c >= col && c < col - count)
            continue;
        else if (count < 0 && c >= col - count)
            c += count;
        // The number of columns stays the same, so an insertion pushes settings off the right end:
        // with 6 columns, key 5 moved by 2 becomes 7 and is dropped.
        if (c <= maxCols)
            out.insert(c, it.value());
    }
    return out;
}
}  // namespace

void SpreadGrid::InsertCols(int col, int count)
{
    if (col < 1 || col > MaxCols() || count <= 0)
        return;
    moveColumns(col, count);
}

void SpreadGrid::DeleteCols(int col, int count)
{
    if (col < 1 || col > MaxCols() || count <= 0)
        return;
    // moveColumns tells a deletion from an insertion by the sign of count.
    moveColumns(col, -count);
}

void SpreadGrid::moveColumns(int col, int count)
{
    const int n = MaxCols();
    // The view's column settings (shown width, hidden) are kept by position: take them before the move.
    std::vector<int> widths(static_cast<size_t>(n) + 1);
    std::vector<bool> hidden(static_cast<size_t>(n) + 1);
    for (int c = 1; c <= n; ++c) {
        widths[size_t(c)] = columnWidth(c - 1);
        hidden[size_t(c)] = isColumnHidden(c - 1);
    }
    if (count > 0)
        m_model->insertColsKeep(col, count);
    else
        m_model->deleteColsKeep(col, -count);
    m_colWidth = shiftColumnKeys(m_colWidth, col, count, n);
    m_colMerge = shiftColumnKeys(m_colMerge, col, count, n);
    m_colTag = shiftColumnKeys(m_colTag, col, count, n);
    // The measured widths move as well, so that figuresMayNotFit goes on answering for the same
    // cells. An inserted column gets no entry and so counts as not measured.
    m_figureWidth = shiftColumnKeys(m_figureWidth, col, count, n);
    const int defaultPx = m_header->defaultSectionSize();
    m_programResize = true;
    // With 6 columns, inserting 2 at 3 gives from = 0 for columns 3 and 4, then 3 for column 5 and
    // 4 for column 6. Deleting 2 at 3 gives 5 for column 3, 6 for column 4, and 0 for 5 and 6,
    // which are refilled as new columns.
    for (int c = 1; c <= n; ++c) {
        // The column that now stands at c came from `from` (0: a new column).
        const int from = c < col ? c : count > 0 ? (c < col + count ? 0 : c - count) : (c - count <= n ? c - count : 0);
        setColumnHidden(c - 1, from > 0 && hidden[size_t(from)]);
        setColumnWidth(c - 1, from > 0 ? widths[size_t(from)] : defaultPx);
    }
    m_programResize = false;
    applyBodySpans();
    updateFrozen();
}

void SpreadGrid::AddCellSpan(int col, int row, int numCols, int numRows)
{
    // A span may lie in the header or in the data rows. The headers only need repainting, while
    // spans among the data cells have to be set on the table view, which applyBodySpans does once
    // the model has the new span.
    m_model->addSpan(CellSpan{col, row, numCols, numRows});
    m_header->viewport()->update();
    if (m_frozenHeader)
        m_frozenHeader->viewport()->update();
    applyBodySpans();
}

// --- search ---------------------------------------------------------------------------------------------

namespace {
bool matches(const QString& cell, const QString& text, int flags)
{
    const Qt::CaseSensitivity cs = (flags & Spread::SearchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // QString::contains is true for an empty text, so a partial search for one stops at the first
    // cell it looks at.
    if (flags & Spread::SearchPartial)
        return cell.contains(text, cs);
    return cell.compare(text, cs) == 0;
}
}  // namespace

int SpreadGrid::SearchRow(int row, int colStart, int colEnd, const QString& text, int flags) const
{
    if (row < 1 || row > MaxRows())
        return -1;
    const int last = colEnd < 0 || colEnd > MaxCols() ? MaxCols() : colEnd;
    // colStart itself is not searched, so a hit can be passed back in to find the next one.
    // Negative starts count as 0. Hidden columns are searched like the others.
    for (int c = std::max(0, colStart) + 1; c <= last; ++c)
        if (matches(m_model->text(c, row), text, flags))
            return c;
    return -1;
}

int SpreadGrid::SearchCol(int col, int rowStart, int rowEnd, const QString& text, int flags) const
{
    if (col < 1 || col > MaxCols())
        return -1;
    const int last = rowEnd < 0 || rowEnd > MaxRows() ? MaxRows() : rowEnd;
    // With matches in rows 4 and 9, a start of 0 finds 4, a start of 4 finds 9, and a start of 9
    // gives -1.
    for (int r = std::max(0, rowStart) + 1; r <= last; ++r)
        if (matches(m_model->text(col, r), text, flags))
            return r;
    return -1;
}

// --- row-header columns -------------------------------------------------------------------------------------

void SpreadGrid::setRowHeaderCols(int count)
{
    count = std::max(1, count);
    const double width = m_colWidth.contains(0) ? m_colWidth.value(0) : ColWidth(0);
    // resize leaves the widths already there alone and gives only the added columns the share:
    // with row headers 12 wide, going from 1 to 3 columns adds two of 4 each.
    m_rowHeaderColWidths.resize(size_t(count), count == 1 ? 0 : width / count);
    // A first entry of 0 stands for the single column's own width and is replaced here by that
    // width in numbers. The call also hands the widths to the row-header view and stores their sum
    // as the width of column 0.
    setRowHeaderColWidth(0, m_rowHeaderColWidths[0] > 0 ? m_rowHeaderColWidths[0] : width);
}

void SpreadGrid::setRowHeaderColWidth(int subCol, double width)
{
    if (subCol < 0 || subCol >= RowHeaderCols() || !(width >= 0 && width <= kMaxColWidth))
        return;
    m_rowHeaderColWidths[size_t(subCol)] = width;
    std::vector<int> px;
    double total = 0;
    for (double w : m_rowHeaderColWidths) {
        px.push_back(std::max(0, qRound(w * charPixels())));
        total += w;
    }
    // A single column is passed as an empty list: the view then has no sub-columns to divide its
    // width into.
    m_rowHeader->setColumnWidths(RowHeaderCols() > 1 ? px : std::vector<int>{});
    setColWidth(0, total);
}

void SpreadGrid::SetRowHeaderText(int subCol, int row, const QString& text)
{
    // The texts of sub-column 0 are cells of column 0 in the model; those of the other sub-columns
    // are held by the row-header view, which counts rows from 0.
    if (subCol == 0)
        SetText(0, row, text);
    else if (subCol > 0 && subCol < RowHeaderCols() && row >= 1)
        m_rowHeader->setCellText(subCol, row - 1, text);
}

QString SpreadGrid::RowHeaderText(int subCol, int row) const
{
    return row >= 1 ? m_rowHeader->cellText(subCol, row - 1) : QString();
}

void SpreadGrid::AddRowHeaderSpan(int subCol, int row, int numCols, int numRows)
{
    if (subCol < 0 || row < 1 || numCols < 1 || numRows < 1)
        return;
    // The view counts rows from 0, the grid from 1. RowHeaderSpanAt makes the opposite shift.
    m_rowHeader->addSpan({subCol, row - 1, numCols, numRows});
}

void SpreadGrid::ClearRowHeaderSpans()
{
    m_rowHeader->clearSpans();
}

QRect SpreadGrid::RowHeaderSpanAt(int subCol, int row) const
{
    const SpreadRowHeaderView::Span b = m_rowHeader->blockAt(subCol, row - 1);
    // The rectangle holds cells, not pixels: x and y are the first sub-column and row, width and
    // height the numbers of them, so right() and bottom() give the last ones covered.
    return QRect(b.col, b.row + 1, b.cols, b.rows);
}
