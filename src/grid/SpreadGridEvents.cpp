// Events of SpreadGrid (keys, mouse, editing, column widths, header clicks) and the frozen columns.
#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include "grid/SpreadDelegate.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadHeaderView.h"
#include "ui/Twips.h"

int SpreadGrid::keyCode(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    static const QHash<int, int> codes{
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9}, {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},
        {Qt::Key_Shift, 16},    {Qt::Key_Control, 17},  {Qt::Key_Alt, 18},    {Qt::Key_Escape, 27}, {Qt::Key_Space, 32},
        {Qt::Key_PageUp, 33},   {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},    {Qt::Key_Home, 36},   {Qt::Key_Left, 37},
        {Qt::Key_Up, 38},       {Qt::Key_Right, 39},    {Qt::Key_Down, 40},   {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46},
    };
    return codes.value(qtKey, 0);
}

int SpreadGrid::keyShift(Qt::KeyboardModifiers m)
{
    return ((m & Qt::ShiftModifier) ? 1 : 0) + ((m & Qt::ControlModifier) ? 2 : 0) + ((m & Qt::AltModifier) ? 4 : 0);
}

namespace {
int buttonOf(Qt::MouseButton b)
{
    return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 0;
}

// The rows scroll by whole rows: the top row in sight starts right under the column header. At the end of
// the rows the view would otherwise put the last row against the bottom edge and leave the top row cut
// under the header; the room that is left stays below the last row instead.
void alignTopRow(QTableView& view)
{
    if (view.verticalScrollMode() != QAbstractItemView::ScrollPerItem)
        return;
    QHeaderView* rows = view.verticalHeader();
    const int before = rows->offset();
    rows->setOffsetToSectionPosition(view.verticalScrollBar()->value());
    const int moved = before - rows->offset();
    if (moved != 0)
        view.viewport()->scroll(0, moved);
}
}  // namespace

void SpreadGrid::keyPressEvent(QKeyEvent* event)
{
    int code = keyCode(event->key());
    if (code != 0) {
        emit KeyDown(code, keyShift(event->modifiers()));
        if (code == 0) {
            event->accept();
            return;
        }
    }
    const QString typed = event->text();
    if (typed.size() == 1 && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        int ascii = typed.at(0).unicode();
        emit KeyPress(ascii);
        if (ascii == 0) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void SpreadGrid::keyboardSearch(const QString&)
{
}

void SpreadGrid::inputMethodEvent(QInputMethodEvent* event)
{
    if (state() != EditingState && currentIndex().isValid()) {
        if (!event->preeditString().isEmpty()) {
            composeIntoNewEditor(*event);
            return;
        }
        // Text the input method commits while no cell is being edited opens the active cell's editor, as
        // a typed key does, and goes into it (the view opens the editor without handing the text on).
        if (!event->commitString().isEmpty() && edit(currentIndex(), AnyKeyPressed, nullptr)) {
            if (QWidget* editor = indexWidget(currentIndex())) {
                QCoreApplication::sendEvent(editor, event);
                return;
            }
        }
    }
    QTableView::inputMethodEvent(event);
}

void SpreadGrid::composeIntoNewEditor(const QInputMethodEvent& first)
{
    // The view opens the active cell's editor without the focus and shows the first syllable being
    // composed in it. It would hand the editor the focus once that syllable is committed, which is when
    // the next one has begun: a move of the focus tells the input method to end what it composes, so the
    // next syllable would be cut off after its first letter (원가 stored as "원ㄱㅏ"), and the input
    // method hands the committed syllable over once more as the focus moves, which the view takes as a
    // search for a row that begins with it (the entry going on in a stored row). The editor takes the
    // focus at once instead, as a popup takes it, which leaves the input method composing; the view stops
    // waiting for the commit (which shows the cell's text in the editor again, all selected), and the
    // editor shows the syllable anew.
    QInputMethodEvent composing(first.preeditString(), first.attributes());
    QTableView::inputMethodEvent(&composing);
    QWidget* editor = indexWidget(currentIndex());
    if (!editor || editor->hasFocus() || editor->focusPolicy() == Qt::NoFocus)
        return;
    editor->setFocus(Qt::PopupFocusReason);
    QInputMethodEvent waitEnded;
    QTableView::inputMethodEvent(&waitEnded);
    QInputMethodEvent shownAgain(first.preeditString(), first.attributes());
    QCoreApplication::sendEvent(editor, &shownAgain);
}

void SpreadGrid::emitMouseDown(QMouseEvent* event, QWidget* source)
{
    const QPoint p = source->mapTo(this, event->position().toPoint());
    emit MouseDown(buttonOf(event->button()), keyShift(event->modifiers()), Twips::fromPixelsX(p.x()), Twips::fromPixelsY(p.y()));
}

void SpreadGrid::mousePressEvent(QMouseEvent* event)
{
    emitMouseDown(event, viewport());
    QTableView::mousePressEvent(event);
}

void SpreadGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex i = indexAt(event->position().toPoint());
    if (i.isValid())
        emit Click(i.column() + 1, i.row() + 1);
}

void SpreadGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex i = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (i.isValid() && event->button() == Qt::LeftButton)
        emit DblClick(i.column() + 1, i.row() + 1);
}

bool SpreadGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const bool started = QTableView::edit(index, trigger, event);
    if (started && state() == QAbstractItemView::EditingState) {
        m_editor = indexWidget(index);
        if (m_editing != index) {
            m_editing = index;
            m_editChanged = false;
            emit EditModeChanged(index.column() + 1, index.row() + 1, 1, false);
        }
    }
    return started;
}

// Enter in a cell editor commits and closes it a turn of the event loop later (the delegate queues it),
// while keys typed ahead reach the program at once: a Tab typed right after Enter has then closed that
// editor and opened the next cell's before the queued commit and close arrive. Those are for an editor
// that is gone: they neither end the next cell's edit nor reach the view.
void SpreadGrid::commitData(QWidget* editor)
{
    if (editor && editor != m_editor && editor != m_closingEditor)
        return;
    QTableView::commitData(editor);
}

void SpreadGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A window told of the end may move the focus or show a box; the editor losing the focus then asks to
    // be closed again. It is closed once, by the request being told, which keeps its hint (Tab and Enter
    // go on to the next cell).
    if (editor && editor == m_closingEditor)
        return;
    if (editor && editor != m_editor)
        return;
    m_editor = nullptr;
    // The end is told before the view moves on, since Tab and Enter may open the next cell's editor.
    if (m_editing.isValid()) {
        const QModelIndex was = m_editing;
        m_editing = QModelIndex();
        m_closingEditor = editor;
        emit EditModeChanged(was.column() + 1, was.row() + 1, 0, m_editChanged);
        m_closingEditor = nullptr;
    }
    QTableView::closeEditor(editor, hint);
}

bool SpreadGrid::eventFilter(QObject* watched, QEvent* event)
{
    QHeaderView* header = nullptr;
    if (watched == m_header->viewport())
        header = m_header;
    else if (m_frozenHeader && watched == m_frozenHeader->viewport())
        header = m_frozenHeader;
    else if (watched == verticalHeader()->viewport())
        header = verticalHeader();
    if (!header)
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: emitMouseDown(static_cast<QMouseEvent*>(event), header->viewport()); break;
    case QEvent::MouseButtonRelease:
        // The user's drag has ended: report every column it resized, once.
        if (!m_resizedCols.empty()) {
            const auto [lo, hi] = std::minmax_element(m_resizedCols.begin(), m_resizedCols.end());
            const int c1 = *lo;
            const int c2 = *hi;
            m_resizedCols.clear();
            emit ColWidthChanged(c1, c2);
        }
        break;
    case QEvent::MouseButtonDblClick: {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (header == verticalHeader())
            emit DblClick(0, header->logicalIndexAt(p) + 1);
        else
            emit DblClick(header->logicalIndexAt(p) + 1, 0);
        break;
    }
    default: break;
    }
    return QTableView::eventFilter(watched, event);
}

void SpreadGrid::onSectionResized(int logical, int, int newSize)
{
    if (m_programResize)
        return;
    const int col = logical + 1;
    m_colWidth.insert(col, qRound(newSize / charPixels() * 100.0) / 100.0);
    if (std::find(m_resizedCols.begin(), m_resizedCols.end(), col) == m_resizedCols.end())
        m_resizedCols.push_back(col);
    if (m_frozen && logical < m_frozenCount) {
        m_frozenSync = true;
        m_frozen->setColumnWidth(logical, newSize);
        m_frozenSync = false;
    }
    updateFrozen();
}

// A drag of a column edge in the frozen part's header resizes the grid's column, so that the width is
// stored and reported as any other.
void SpreadGrid::onFrozenSectionResized(int logical, int newSize)
{
    if (m_frozenSync || logical >= m_frozenCount || isColumnHidden(logical) || columnWidth(logical) == newSize)
        return;
    setColumnWidth(logical, newSize);
}

void SpreadGrid::onHeaderClicked(int logical)
{
    const int col = logical + 1;
    emit Click(col, 0);
    if (m_userColAction != 1 || col > MaxCols())
        return;
    m_sortOrder = (col == m_sortCol && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortCol = col;
    m_model->sortByColumn(col, m_sortOrder);
    applyBodySpans();
}

// --- frozen columns: a second view over the same model and selection, laid over the left columns ---------
//
// The grid's own view still holds every column; the frozen view covers its left part and shows the frozen
// columns there. With frozen columns the grid scrolls by pixels, but only ever to positions that put a
// column's left edge against the frozen part, so that no sliver of a column scrolled away under the
// frozen part shows beside it.

// The frozen part answers the mouse as the rest of the grid does: the same MouseDown, Click and DblClick,
// and a press gives the grid the keyboard focus.
class SpreadGrid::FrozenView : public QTableView {
public:
    explicit FrozenView(SpreadGrid* grid) : QTableView(grid), m_grid(grid) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        m_grid->setFocus(Qt::MouseFocusReason);
        m_grid->emitMouseDown(event, viewport());
        QTableView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QTableView::mouseReleaseEvent(event);
        if (event->button() != Qt::LeftButton)
            return;
        const QModelIndex i = indexAt(event->position().toPoint());
        if (i.isValid())
            emit m_grid->Click(i.column() + 1, i.row() + 1);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const QModelIndex i = indexAt(event->position().toPoint());
        QTableView::mouseDoubleClickEvent(event);
        if (i.isValid() && event->button() == Qt::LeftButton)
            emit m_grid->DblClick(i.column() + 1, i.row() + 1);
    }

    // The frozen part never scrolls sideways: all its columns are always in sight.
    void scrollTo(const QModelIndex& index, ScrollHint hint) override
    {
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(0);
    }
    void scrollContentsBy(int dx, int dy) override
    {
        QTableView::scrollContentsBy(dx, dy);
        if (dy != 0)
            alignTopRow(*this);
    }
    void updateGeometries() override
    {
        QTableView::updateGeometries();
        alignTopRow(*this);
    }

private:
    SpreadGrid* m_grid;
};

void SpreadGrid::setFrozenColCount(int count)
{
    m_frozenCount = std::max(0, count);
    setHorizontalScrollMode(m_frozenCount > 0 ? QAbstractItemView::ScrollPerPixel : QAbstractItemView::ScrollPerItem);
    if (m_frozenCount > 0 && !m_frozen) {
        m_frozen = new FrozenView(this);
        m_frozenHeader = new SpreadHeaderView(m_model, m_frozen);
        m_frozen->setModel(m_model);
        m_frozen->setHorizontalHeader(m_frozenHeader);
        m_frozen->setSelectionModel(selectionModel());
        auto* frozenDelegate = new SpreadDelegate(m_frozen);
        m_frozen->setItemDelegate(frozenDelegate);
        connectDelegate(frozenDelegate);
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->verticalHeader()->hide();
        m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setFrameShape(QFrame::NoFrame);
        m_frozen->setWordWrap(false);
        m_frozenHeader->setRowHeightPixels(m_header->rowHeightPixels());
        m_frozenHeader->setFont(m_header->font());
        m_frozenHeader->viewport()->installEventFilter(this);
        connect(m_frozenHeader, &QHeaderView::sectionClicked, this, &SpreadGrid::onHeaderClicked);
        connect(m_frozenHeader, &QHeaderView::sectionResized, this,
                [this](int logical, int, int newSize) { onFrozenSectionResized(logical, newSize); });
        connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, &SpreadGrid::stepFrozenScroll);
        connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
        for (int r = 0; r < MaxRows(); ++r)
            if (isRowHidden(r))
                m_frozen->setRowHidden(r, true);
        applyHeaderColors();
        applySelection();
        applyBodySpans();
        viewport()->stackUnder(m_frozen);
    }
    updateFrozen();
}

void SpreadGrid::updateFrozen()
{
    if (!m_frozen)
        return;
    if (m_frozenCount == 0) {
        m_frozen->hide();
        return;
    }
    m_frozenSync = true;
    for (int c = 0; c < MaxCols(); ++c) {
        const bool frozen = c < m_frozenCount;
        m_frozen->setColumnHidden(c, !frozen || isColumnHidden(c));
        if (frozen)
            m_frozen->setColumnWidth(c, columnWidth(c));
    }
    m_frozenSync = false;
    const int width = frozenWidth();
    const int top = frameWidth();
    const int left = frameWidth() + (verticalHeader()->isHidden() ? 0 : verticalHeader()->width());
    const int headerHeight = m_header->isVisible() ? m_header->height() : 0;
    m_frozenHeader->setVisible(m_header->isVisible());
    m_frozenHeader->setFixedHeight(headerHeight);
    m_frozen->setGeometry(left, top, width, viewport()->height() + headerHeight);
    m_frozen->setVisible(width > 0);
}

void SpreadGrid::setScrollBarMode(int mode)
{
    m_scrollBarMode = mode;
    const bool horizontal = mode == 1 || mode == 3;
    const bool vertical = mode == 2 || mode == 3;
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

int SpreadGrid::frozenWidth() const
{
    if (!hasFrozenPart())
        return 0;
    int width = 0;
    for (int c = 0; c < std::min(m_frozenCount, MaxCols()); ++c)
        if (!isColumnHidden(c))
            width += columnWidth(c);
    return width;
}

int SpreadGrid::frozenScrollStop(int value, bool up) const
{
    const int frozen = frozenWidth();
    int before = 0;
    for (int c = m_frozenCount; c < MaxCols(); ++c) {
        if (isColumnHidden(c))
            continue;
        const int stop = m_header->sectionPosition(c) - frozen;
        if (stop == value)
            return stop;
        if (stop > value)
            return up ? stop : before;
        before = stop;
    }
    return before;
}

int SpreadGrid::frozenScrollMax() const
{
    // The first stop from which every column after it fits in; when even the last column alone does not
    // fit beside the frozen part, the stop of the last column.
    const int rest = m_header->length() - viewport()->width();
    if (rest <= 0)
        return 0;
    return frozenScrollStop(rest, true);
}

int SpreadGrid::frozenScrollFor(int col, int current) const
{
    const int frozen = frozenWidth();
    const int left = m_header->sectionPosition(col);
    const int right = left + m_header->sectionSize(col);
    if (left - current < frozen)
        return left - frozen;
    if (right - current > viewport()->width())
        return std::min(left - frozen, frozenScrollStop(right - viewport()->width(), true));
    return current;
}

// The scroll bar's steps with frozen columns: a step moves by one column, a page brings the column cut
// at the right edge (or, back, the columns before the first shown) beside the frozen part.
void SpreadGrid::stepFrozenScroll(int action)
{
    if (!hasFrozenPart())
        return;
    QScrollBar* bar = horizontalScrollBar();
    const int value = bar->value();
    const int page = std::max(1, viewport()->width() - frozenWidth());
    int target = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: target = frozenScrollStop(value + 1, true); break;
    case QAbstractSlider::SliderSingleStepSub: target = frozenScrollStop(value - 1, false); break;
    case QAbstractSlider::SliderPageStepAdd:
        target = std::max(frozenScrollStop(value + page, false), frozenScrollStop(value + 1, true));
        break;
    case QAbstractSlider::SliderPageStepSub:
        target = std::min(frozenScrollStop(value - page, true), frozenScrollStop(value - 1, false));
        break;
    default: return;
    }
    bar->setSliderPosition(std::clamp(target, bar->minimum(), bar->maximum()));
}

// Across a merged cell the active row stays: moving sideways into a merged run makes the run's cell of the
// active row current, not the run's first cell. Tab at the end of a row (Shift+Tab at its start) goes on in
// the next row (the row before), inside a merged run as well.
QModelIndex SpreadGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex from = currentIndex();
    const bool upOrDown = cursorAction == MoveUp || cursorAction == MoveDown || cursorAction == MovePageUp
                          || cursorAction == MovePageDown;
    if (from.isValid() && upOrDown && isColumnHidden(from.column())) {
        // The active cell of a list in its hidden key column moves from row to row as any cell, and stays
        // in that column: the view moves no cell it cannot show, so the move is the one from the first
        // column in sight.
        int shown = 0;
        while (shown < m_model->columnCount() && isColumnHidden(shown))
            ++shown;
        if (shown == m_model->columnCount())
            return {};
        QItemSelectionModel* selection = selectionModel();
        const auto setCurrent = [selection](const QModelIndex& index) {
            const QSignalBlocker quiet(selection);
            selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        };
        setCurrent(m_model->index(from.row(), shown));
        const QModelIndex moved = QTableView::moveCursor(cursorAction, modifiers);
        setCurrent(from);
        return moved.isValid() ? m_model->index(moved.row(), from.column()) : QModelIndex();
    }
    const QModelIndex to = QTableView::moveCursor(cursorAction, modifiers);
    if (!from.isValid() || !to.isValid() || to.row() == from.row())
        return to;
    const bool right = (cursorAction == MoveRight || cursorAction == MoveNext) && to.column() > from.column();
    const bool left = (cursorAction == MoveLeft || cursorAction == MovePrevious) && to.column() < from.column();
    int row = from.row();
    if (!right && !left) {
        if (cursorAction != MoveNext && cursorAction != MovePrevious)
            return to;
        const int rows = m_model->rowCount();
        const int step = cursorAction == MoveNext ? 1 : -1;
        do
            row = (row + step + rows) % rows;
        while (isRowHidden(row) && row != from.row());
    }
    if (row > to.row() && row < to.row() + rowSpan(to.row(), to.column()))
        return m_model->index(row, to.column());
    return to;
}

void SpreadGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    if (!hasFrozenPart()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // The rows scroll as the view scrolls them. The columns: a frozen cell is always in sight, and any
    // other is brought whole beside the frozen part, never left under it.
    QScrollBar* bar = horizontalScrollBar();
    const int current = bar->value();
    {
        const QSignalBlocker keep(bar);
        QTableView::scrollTo(index, hint);
        bar->setValue(current);
    }
    if (index.column() >= m_frozenCount)
        bar->setValue(frozenScrollFor(index.column(), current));
}

void SpreadGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fitDueColumnsInView();
    updateFrozen();
}

void SpreadGrid::updateGeometries()
{
    // The column header is as high as its header rows; the row headers are wide enough for the corner text.
    m_header->setFixedHeight(m_header->sizeHint().height());
    if (!m_colWidth.contains(0))
        verticalHeader()->setMinimumWidth(verticalHeader()->fontMetrics().horizontalAdvance(m_model->text(0, 0)) + 10);
    // With frozen columns the view's own scroll range may hold the scroll position back for a moment; the
    // position comes back once the range that fits the frozen part is set.
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    m_scrollSnap = true;
    QTableView::updateGeometries();
    m_scrollSnap = false;
    alignTopRow(*this);
    if (hasFrozenPart()) {
        bar->setRange(0, frozenScrollMax());
        if (bar->value() != before)
            bar->setValue(frozenScrollStop(std::min(before, bar->maximum()), false));
    }
    updateFrozen();
}

void SpreadGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0)
        alignTopRow(*this);
    if (m_frozen && dy != 0)
        m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    if (dx != 0)
        fitDueColumnsInView();
    if (dx == 0 || !hasFrozenPart() || m_scrollSnap)
        return;
    // On to the next column edge in the direction of the scroll (dx < 0: towards the right).
    QScrollBar* bar = horizontalScrollBar();
    const int stop = frozenScrollStop(bar->value(), dx < 0);
    if (stop != bar->value()) {
        m_scrollSnap = true;
        bar->setValue(stop);
        m_scrollSnap = false;
    }
}

bool SpreadGrid::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || m_textTip == 0)
        return QTableView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex i = indexAt(help->pos());
    const QString text = i.isValid() ? i.data().toString() : QString();
    QFont f = font();
    if (const QVariant cellFont = i.data(Qt::FontRole); cellFont.isValid())
        f = cellFont.value<QFont>();
    if (!text.isEmpty() && QFontMetrics(f).horizontalAdvance(text) > visualRect(i).width() - 6)
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(i));
    else
        QToolTip::hideText();
    return true;
}
