/*
 * Shows a SpreadModel in a table view and gives callers cell addresses counted from 1, column
 * before row, where Qt counts from 0. Changes in the model come in through dataChanged and are
 * gathered, so that merged blocks are worked out once per turn of the event loop instead of once
 * per cell. Turning ReDraw off suspends this work, and turning it on again measures the columns
 * and rebuilds the spans in full. When a frozen view exists, spans, colours and selection settings
 * are applied to it as well, so a change to one of these has to reach both views.
 */
#include "grid/SpreadGrid.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "core/modMsgBox.h"
#include "grid/SpreadDelegate.h"
#include "grid/SpreadHeaderView.h"
#include "grid/export/SpreadXlsxWriter.h"
#include "ui/Twips.h"

namespace {

// Shared by all grids. Null means the xlsx writer is used.
SpreadExcelWriter* g_excelWriter = nullptr;

SpreadExcelWriter& excelWriter()
{
    return g_excelWriter ? *g_excelWriter : SpreadXlsxWriter::instance();
}

// Paints the corner cell above the row headers: header shading and the text of cell (0, 0).
class CornerPainter : public QObject {
public:
    CornerPainter(SpreadGrid* grid, QObject* parent) : QObject(parent), m_grid(grid) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Other events pass on to the button, so it still reacts to clicks.
        if (event->type() != QEvent::Paint)
            return false;
        auto* w = static_cast<QWidget*>(watched);
        QPainter p(w);
        p.fillRect(w->rect(), colorFromBgr(m_grid->ShadowColor()));
        p.setPen(QColor(160, 170, 180));
        p.drawLine(w->rect().topRight(), w->rect().bottomRight());
        p.drawLine(w->rect().bottomLeft(), w->rect().bottomRight());
        p.setPen(colorFromBgr(m_grid->ShadowText()));
        p.setFont(m_grid->columnHeader()->font());
        p.drawText(w->rect(), Qt::AlignCenter, m_grid->sheet().text(0, 0));
        // Ends the paint event here; passed on, the button would draw its own face over this one.
        return true;
    }

private:
    SpreadGrid* m_grid;
};

}  // namespace

SpreadGrid::SpreadGrid(QWidget* parent)
    : QTableView(parent), m_model(new SpreadModel(this)), m_header(new SpreadHeaderView(m_model, this)),
      m_delegate(new SpreadDelegate(this))
{
    setModel(m_model);
    setHorizontalHeader(m_header);
    m_rowHeader = new SpreadRowHeaderView(this);
    setVerticalHeader(m_rowHeader);
    setItemDelegate(m_delegate);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Fixed row heights: rows are never measured against their contents.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_header->setRowHeightPixels(fontMetrics().height() + 8);
    // Columns start eight digits wide in the grid's font.
    m_header->setDefaultSectionSize(qRound(8.0 * charPixels()));
    m_header->viewport()->installEventFilter(this);
    verticalHeader()->viewport()->installEventFilter(this);
    connect(m_header, &QHeaderView::sectionResized, this, &SpreadGrid::onSectionResized);
    connect(m_header, &QHeaderView::sectionClicked, this, &SpreadGrid::onHeaderClicked);
    connectDelegate(m_delegate);
    connect(m_model, &SpreadModel::cellEdited, this, [this](int, int) { m_editChanged = true; });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
        // Spans made from equal cells can change only where a column is set to merge, so other
        // grids skip that work.
        if (!m_colMerge.isEmpty())
            scheduleSpans(topLeft, bottomRight);
        scheduleFigureFit(topLeft, bottomRight);
    });
    // QTableView has no accessor for its corner button, so it is looked up among the children.
    if (auto* corner = findChild<QAbstractButton*>())
        corner->installEventFilter(new CornerPainter(this, this));
    applyHeaderColors();
    // Derives selection mode and edit triggers from the stored settings, replacing the values set
    // above; later changes to those settings go through the same method.
    applySelection();
}

SpreadGrid::~SpreadGrid() = default;

void SpreadGrid::connectDelegate(SpreadDelegate* delegate)
{
    connect(delegate, &SpreadDelegate::buttonClicked, this,
            [this](const QModelIndex& i) { emit ButtonCellClicked(i.column() + 1, i.row() + 1, 0); });
    // Keys typed into a cell editor reach KeyDown first, as keys typed into the grid do.
    connect(delegate, &SpreadDelegate::editorKeyPress, this, [this](QKeyEvent* event, bool& consumed) {
        int code = keyCode(event->key());
        // A key without a code is left to the editor and raises no KeyDown.
        if (code == 0)
            return;
        emit KeyDown(code, keyShift(event->modifiers()));
        // The code was not 0 before the signal, so a 0 here means a handler cleared it to swallow
        // the key.
        consumed = code == 0;
    });
    // Told once the edit has ended and the keys that ended it are handled: a box opened while the editor
    // closes would take the focus from it and end the edit a second time.
    connect(delegate, &SpreadDelegate::numberRefused, this,
            [this](const QModelIndex&, const QString& message) { QTimer::singleShot(0, this, [message] { MsgInfo(message); }); });
}

// --- size and addressing ----------------------------------------------------------------------------------

void SpreadGrid::setMaxRows(int rows)
{
    // The model goes first: the two steps after it work from the new row count.
    m_model->setMaxRows(rows);
    forgetDroppedRowHeights();
    applyBodySpans();
}

void SpreadGrid::forgetDroppedRowHeights()
{
    // The view drops the sections of removed rows; their own heights must not come back with rows
    // added later (nor move onto other rows at the next InsertRows or DeleteRows).
    const int rows = MaxRows();
    // Keys count from 1, so with 10 rows the entry for row 10 stays and the one for row 11 goes.
    m_rowHeights.removeIf([rows](const auto& it) { return it.key() > rows; });
}

void SpreadGrid::setMaxCols(int cols)
{
    m_model->setMaxCols(cols);
    forgetDroppedColumnSettings();
    updateFrozen();
}

// Settings kept by column number would otherwise reappear on new columns when the grid is widened
// again. A further map keyed by column needs its line here too.
void SpreadGrid::forgetDroppedColumnSettings()
{
    const int cols = MaxCols();
    m_colMerge.removeIf([cols](const auto& it) { return it.key() > cols; });
    m_colWidth.removeIf([cols](const auto& it) { return it.key() > cols; });
    m_colTag.removeIf([cols](const auto& it) { return it.key() > cols; });
    m_figureWidth.removeIf([cols](const auto& it) { return it.key() > cols; });
}

void SpreadGrid::setColHeaderRows(int rows)
{
    m_model->setColHeaderRows(rows);
    m_header->updateGeometry();
    if (m_frozenHeader)
        m_frozenHeader->updateGeometry();
    // updateGeometry() only announces a new size hint; this call makes the view give the taller
    // header its room.
    updateGeometries();
}

void SpreadGrid::setRowHeadersShow(bool show)
{
    m_rowHeadersShow = show;
    updateRowHeaderVisibility();
}

void SpreadGrid::updateRowHeaderVisibility()
{
    // isHidden() tells the header's own setting even while the grid itself is not on screen, which
    // isVisible() would not. Equal sides mean there is nothing to change.
    if (verticalHeader()->isHidden() == !rowHeadersVisible())
        return;
    verticalHeader()->setVisible(rowHeadersVisible());
    updateGeometries();
}

bool SpreadGrid::ColHeadersShow() const
{
    return !m_header->isHidden();
}

void SpreadGrid::setColHeadersShow(bool show)
{
    m_header->setVisible(show);
    if (m_frozenHeader)
        m_frozenHeader->setVisible(show);
}

int SpreadGrid::ActiveRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

int SpreadGrid::ActiveCol() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + 1 : 0;
}

void SpreadGrid::SetActiveCell(int col, int row)
{
    const QModelIndex i = m_model->index(row - 1, col - 1);
    // A cell outside the grid leaves the current cell and the selection as they are.
    if (!i.isValid())
        return;
    const bool rows = selectionBehavior() == QAbstractItemView::SelectRows;
    // The selection model does not know the view's selection behaviour, so whole rows have to be
    // asked for here. NoUpdate is 0 and adds nothing to the flags.
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect
                                             | (rows ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
}

int SpreadGrid::TopRow() const
{
    const int r = rowAt(0);
    // rowAt() gives -1 when no row lies at the top edge; the answer is then row 1, or 0 for a grid
    // without rows.
    return r < 0 ? (MaxRows() > 0 ? 1 : 0) : r + 1;
}

void SpreadGrid::setTopRow(int row)
{
    if (row < 1 || row > MaxRows())
        return;
    verticalScrollBar()->setValue(verticalHeader()->visualIndex(row - 1));
    // A column already in view (the first beside the frozen part), so that only the rows move.
    const QModelIndex i = m_model->index(row - 1, std::max(0, columnAt(frozenWidth())));
    scrollTo(i, QAbstractItemView::PositionAtTop);
}

QString SpreadGrid::Name() const
{
    // With index 2 the object name "list_2" gives "list"; with index 3, or a negative one, it is
    // returned whole.
    const QString name = objectName();
    const QString suffix = QLatin1Char('_') + QString::number(m_index);
    if (m_index >= 0 && name.endsWith(suffix))
        return name.left(name.size() - suffix.size());
    return name;
}

// --- painting -----------------------------------------------------------------------------------------------

void SpreadGrid::setReDraw(bool on)
{
    // The switch does not count: a single true ends any number of earlier false calls.
    if (on == m_redraw)
        return;
    // Set before Refresh() below, because applyBodySpans() sets no spans while this is false.
    m_redraw = on;
    m_model->setNotify(on);
    setUpdatesEnabled(on);
    if (m_frozen)
        m_frozen->setUpdatesEnabled(on);
    if (on) {
        // Cells written while painting was off told nothing: every column is measured again.
        fitAllFigureColumns();
        // Also rebuilds the merged blocks, since scheduleSpans() ignores changes made while
        // painting is off.
        Refresh();
    }
}

void SpreadGrid::Refresh()
{
    applyBodySpans();
    updateFrozen();
    viewport()->update();
    m_header->viewport()->update();
}

// Widens the noted rectangle by the changed cells and returns true only for the first change since
// the last pass, when the caller has to start a timer. The rectangle counts from 0 and may cover
// unchanged cells: changes in rows 2 and 9 note rows 2 to 9.
bool SpreadGrid::noteChangedCells(QRect& noted, bool& pending, const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    const QRect changed(QPoint(topLeft.column(), topLeft.row()), QPoint(bottomRight.column(), bottomRight.row()));
    noted = pending ? noted.united(changed) : changed;
    if (pending)
        return false;
    pending = true;
    return true;
}

void SpreadGrid::scheduleSpans(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // The ReDraw test comes first so that nothing is marked pending without a timer to clear it.
    if (!m_redraw || !noteChangedCells(m_spansDirty, m_spansPending, topLeft, bottomRight))
        return;
    QTimer::singleShot(0, this, [this] {
        // A full pass may have run before the timer fired; it clears the flag and leaves nothing
        // to do.
        if (m_spansPending)
            applyPendingSpans();
    });
}

void SpreadGrid::applyPendingSpans()
{
    // Only the merged columns' own blocks are changed here; a block the program joined (AddCellSpan) in a
    // merged column would be lost, so such a grid takes the whole pass.
    bool joinedInMergedColumn = false;
    // Spans that start in the header rows (row below 1) do not count, as body spans are all that
    // is replaced here.
    for (const CellSpan& s : m_model->spans()) {
        for (int c = s.col; s.row >= 1 && c < s.col + s.cols && !joinedInMergedColumn; ++c)
            joinedInMergedColumn = m_colMerge.value(c, 0) != 0;
    }
    std::vector<SpreadMergeRuns::Span> removed;
    std::vector<SpreadMergeRuns::Span> added;
    // update() is reached only when the quick way is open; its rectangle is shifted by one to
    // count from 1. If it returns false, the full pass takes over and builds the runs anew.
    if (!m_redraw || joinedInMergedColumn
        || !m_mergeRuns.update(*m_model, m_colMerge, m_spansDirty.left() + 1, m_spansDirty.top() + 1, m_spansDirty.right() + 1,
                               m_spansDirty.bottom() + 1, removed, added)) {
        applyBodySpans();
        return;
    }
    m_spansPending = false;
    QList<QTableView*> views{this};
    if (m_frozen)
        views << m_frozen;
    for (QTableView* v : views) {
        // Old blocks go first: a 1 by 1 span removes the block at that cell, and done afterwards
        // it would undo a new block starting at the same place.
        for (const SpreadMergeRuns::Span& s : removed)
            v->setSpan(s.row - 1, s.col - 1, 1, 1);
        for (const SpreadMergeRuns::Span& s : added)
            v->setSpan(s.row - 1, s.col - 1, s.rows, 1);
    }
}

void SpreadGrid::applyBodySpans()
{
    // Both the pending mark and the known runs are dropped even while painting is off; Refresh()
    // comes back here once it is on.
    m_spansPending = false;
    m_mergeRuns.clear();
    if (!m_redraw)
        return;
    QList<QTableView*> views{this};
    if (m_frozen)
        views << m_frozen;
    // Spans are only added below, so blocks that no longer exist have to be cleared beforehand.
    for (QTableView* v : views)
        v->clearSpans();
    const auto setSpan = [&views](int row, int col, int rows, int cols) {
        for (QTableView* v : views)
            v->setSpan(row - 1, col - 1, rows, cols);
    };
    for (const CellSpan& s : m_model->spans()) {
        // A block is cut at the grid's edge: 5 rows from row 8 in a grid of 10 become min(5, 10 -
        // 8 + 1) = 3. Single cells need no span.
        if (s.row >= 1 && s.col >= 1 && (s.rows > 1 || s.cols > 1))
            setSpan(s.row, s.col, std::min(s.rows, MaxRows() - s.row + 1), std::min(s.cols, MaxCols() - s.col + 1));
    }
    // Columns merge downwards only, so a grid of one row has nothing to join.
    if (m_colMerge.isEmpty() || MaxRows() < 2)
        return;
    std::vector<SpreadMergeRuns::Span> merged;
    // Besides filling the list, this gives m_mergeRuns the state that later update() calls start
    // from.
    m_mergeRuns.rebuild(*m_model, m_colMerge, merged);
    for (const SpreadMergeRuns::Span& s : merged)
        setSpan(s.row, s.col, s.rows, 1);
}

// --- house style ----------------------------------------------------------------------------------------------

void SpreadGrid::setOperationMode(int mode)
{
    m_operationMode = mode;
    applySelection();
}

void SpreadGrid::setSelectBlockOptions(int options)
{
    m_selectBlockOptions = options;
    applySelection();
}

void SpreadGrid::setEditModePermanent(bool on)
{
    m_editPermanent = on;
    applySelection();
}

// Works out selection and editing from three settings together, so each of their setters calls it.
// Modes 2 and 3 select one whole row at a time, whatever the block option says.
void SpreadGrid::applySelection()
{
    const bool rows = m_operationMode == 2 || m_operationMode == 3;
    setSelectionBehavior(rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setSelectionMode(rows || m_selectBlockOptions == 0 ? QAbstractItemView::SingleSelection
                                                       : QAbstractItemView::ExtendedSelection);
    EditTriggers t = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed;
    if (m_editPermanent)
        t |= QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked;
    // Mode 1 bars editing and wins over permanent edit mode.
    setEditTriggers(m_operationMode == 1 ? QAbstractItemView::NoEditTriggers : t);
    if (m_frozen) {
        m_frozen->setSelectionBehavior(selectionBehavior());
        m_frozen->setSelectionMode(selectionMode());
        m_frozen->setEditTriggers(editTriggers());
    }
}

void SpreadGrid::setShadowColor(quint32 colour)
{
    m_shadowColor = colour;
    applyHeaderColors();
}

void SpreadGrid::setShadowText(quint32 colour)
{
    m_shadowText = colour;
    applyHeaderColors();
}

void SpreadGrid::setSelBackColor(quint32 colour)
{
    m_selBackColor = colour;
    applyHeaderColors();
}

void SpreadGrid::applyHeaderColors()
{
    const QColor shadow = colorFromBgr(m_shadowColor);
    const QColor text = colorFromBgr(m_shadowText);
    m_header->setColors(shadow, text);
    if (m_frozenHeader)
        m_frozenHeader->setColors(shadow, text);
    m_rowHeader->setColors(shadow, text);
    QPalette pal = palette();
    pal.setColor(QPalette::Highlight, colorFromBgr(m_selBackColor));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    // The selection keeps its colours when the focus is elsewhere.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, colorFromBgr(m_selBackColor));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    setPalette(pal);
    if (m_frozen)
        m_frozen->setPalette(pal);
    updateCorner();
}

void SpreadGrid::updateCorner()
{
    if (auto* corner = findChild<QAbstractButton*>())
        corner->update();
}

void SpreadGrid::SetOddEvenRowColor(quint32 oddBack, quint32 oddFore, quint32 evenBack, quint32 evenFore)
{
    m_model->setOddEvenColors(oddBack, oddFore, evenBack, evenFore);
}

void SpreadGrid::SetActionKey(int action, bool, bool, int key)
{
    // Actions other than 0, 1 and 2 are ignored, which also keeps the index inside the array; the
    // two flags have no effect.
    if (action >= 0 && action < 3)
        m_actionKeys[action] = key;
}

// The four SelBlock methods give the outer bounds of the selection, so separate cells in columns 2
// and 5 report 2 and 5. The minimum starts at INT_MAX and needs the empty test to give 0; the
// maxima start at 0 and give it by themselves.
int SpreadGrid::SelBlockCol1() const
{
    const QModelIndexList s = selectionModel()->selectedIndexes();
    int v = INT_MAX;
    for (const QModelIndex& i : s)
        v = std::min(v, i.column() + 1);
    return s.isEmpty() ? 0 : v;
}

int SpreadGrid::SelBlockCol2() const
{
    int v = 0;
    for (const QModelIndex& i : selectionModel()->selectedIndexes())
        v = std::max(v, i.column() + 1);
    return v;
}

int SpreadGrid::SelBlockRow1() const
{
    const QModelIndexList s = selectionModel()->selectedIndexes();
    int v = INT_MAX;
    for (const QModelIndex& i : s)
        v = std::min(v, i.row() + 1);
    return s.isEmpty() ? 0 : v;
}

int SpreadGrid::SelBlockRow2() const
{
    int v = 0;
    for (const QModelIndex& i : selectionModel()->selectedIndexes())
        v = std::max(v, i.row() + 1);
    return v;
}

// --- export seam ------------------------------------------------------------------------------------------------

void SpreadGrid::setExcelWriter(SpreadExcelWriter* writer)
{
    // Takes effect for every grid from the next export on. The grid never deletes the writer, so
    // it has to stay alive while set; null brings back the xlsx writer.
    g_excelWriter = writer;
}

bool SpreadGrid::ExportToExcel(const QString& file, const QString& sheetName, const QString& logFile)
{
    return excelWriter().exportSheet(*this, file, sheetName, logFile);
}

bool SpreadGrid::ExportExcelBook(const QString& file, const QString& logFile)
{
    return excelWriter().exportBook(*this, file, logFile);
}

// --- units ---------------------------------------------------------------------------------------------------------

double SpreadGrid::charPixels() const
{
    // Never below 1, so a width counted in characters cannot collapse to nothing.
    return std::max(1.0, QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0')));
}

int SpreadGrid::rowPixels(double points) const
{
    // A point is 1/72 inch: 12 points at 96 dpi are 16 pixels. Even a height of 0 points gives one
    // pixel.
    return std::max(1, qRound(points * logicalDpiY() / 72.0));
}

double SpreadGrid::rowPoints(int pixels) const
{
    // Rounded to hundredths of a point: 17 pixels at 96 dpi are 12.75 points.
    return qRound(pixels * 72.0 / logicalDpiY() * 100.0) / 100.0;
}
