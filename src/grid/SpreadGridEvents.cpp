// Events of SpreadGrid (keys, mouse, editing, column widths, header clicks) and the frozen columns.
#include <QApplication>
#include <QHeaderView>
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
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},     {Qt::Key_Backtab, 9},   {Qt::Key_Return, 13},
        {Qt::Key_Enter, 13},    {Qt::Key_Shift, 16},  {Qt::Key_Control, 17},  {Qt::Key_Alt, 18},
        {Qt::Key_Escape, 27},   {Qt::Key_Space, 32},  {Qt::Key_PageUp, 33},   {Qt::Key_PageDown, 34},
        {Qt::Key_End, 35},      {Qt::Key_Home, 36},   {Qt::Key_Left, 37},     {Qt::Key_Up, 38},
        {Qt::Key_Right, 39},    {Qt::Key_Down, 40},   {Qt::Key_Insert, 45},   {Qt::Key_Delete, 46},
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

void SpreadGrid::emitMouseDown(QMouseEvent* event, QWidget* source)
{
    const QPoint p = source->mapTo(this, event->position().toPoint());
    emit MouseDown(buttonOf(event->button()), keyShift(event->modifiers()), Twips::fromPixelsX(p.x()),
                   Twips::fromPixelsY(p.y()));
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
    if (started && state() == QAbstractItemView::EditingState && m_editing != index) {
        m_editing = index;
        m_editChanged = false;
        emit EditModeChanged(index.column() + 1, index.row() + 1, 1, false);
    }
    return started;
}

void SpreadGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The end is told before the view moves on, since Tab and Enter may open the next cell's editor.
    if (m_editing.isValid()) {
        const QModelIndex was = m_editing;
        m_editing = QModelIndex();
        emit EditModeChanged(was.column() + 1, was.row() + 1, 0, m_editChanged);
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
    auto* me = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        emitMouseDown(me, header->viewport());
        break;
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
        const QPoint p = me->position().toPoint();
        if (header == verticalHeader())
            emit DblClick(0, header->logicalIndexAt(p) + 1);
        else
            emit DblClick(header->logicalIndexAt(p) + 1, 0);
        break;
    }
    default:
        break;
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
    if (m_frozen && logical < m_frozenCount)
        m_frozen->setColumnWidth(logical, newSize);
    updateFrozen();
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

void SpreadGrid::setFrozenColCount(int count)
{
    m_frozenCount = std::max(0, count);
    if (m_frozenCount > 0 && !m_frozen) {
        m_frozen = new QTableView(this);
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
    int width = 0;
    for (int c = 0; c < MaxCols(); ++c) {
        const bool frozen = c < m_frozenCount;
        m_frozen->setColumnHidden(c, !frozen || isColumnHidden(c));
        if (frozen) {
            m_frozen->setColumnWidth(c, columnWidth(c));
            if (!isColumnHidden(c))
                width += columnWidth(c);
        }
    }
    const int top = frameWidth();
    const int left = frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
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
    return m_frozen && m_frozen->isVisible() ? m_frozen->width() : 0;
}

// A cell moved to from the right must not end up under the frozen columns.
QModelIndex SpreadGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    const int frozen = frozenWidth();
    if (cursorAction == MoveLeft && current.column() >= m_frozenCount && visualRect(current).left() < frozen)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + visualRect(current).left() - frozen);
    return current;
}

void SpreadGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // Frozen cells are always in sight; scrolling to them would only move the other columns away.
    if (index.column() >= m_frozenCount)
        QTableView::scrollTo(index, hint);
    else if (index.isValid())
        QTableView::scrollTo(m_model->index(index.row(), std::min(m_frozenCount, MaxCols() - 1)), hint);
}

void SpreadGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    updateFrozen();
}

void SpreadGrid::updateGeometries()
{
    // The column header is as high as its header rows; the row headers are wide enough for the corner text.
    m_header->setFixedHeight(m_header->sizeHint().height());
    if (!m_colWidth.contains(0))
        verticalHeader()->setMinimumWidth(verticalHeader()->fontMetrics().horizontalAdvance(m_model->text(0, 0)) + 10);
    QTableView::updateGeometries();
    updateFrozen();
}

void SpreadGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (m_frozen && dy != 0)
        m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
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
