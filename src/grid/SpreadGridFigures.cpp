// Columns wide enough for their figures: the number cells and the codes of a column are shown whole.
//
// A column is measured by the shapes of its figures (FigureShapes), so that a pass over a large grid
// reads each cell once and measures a handful of texts.
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "grid/FigureShapes.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadHeaderView.h"

void SpreadGrid::scheduleFigureFit(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!m_redraw || !noteChangedCells(m_fitDirty, m_fitPending, topLeft, bottomRight))
        return;
    QTimer::singleShot(0, this, [this] {
        if (!m_fitPending)
            return;
        m_fitPending = false;
        fitFigureColumns(m_fitDirty.left() + 1, m_fitDirty.right() + 1, m_fitDirty.top() + 1, m_fitDirty.bottom() + 1, false);
    });
}

void SpreadGrid::fitAllFigureColumns()
{
    m_fitPending = false;
    if (qint64(MaxRows()) * MaxCols() <= kMeasureAllCells) {
        m_figuresDue.clear();
        m_figuresDueCount = 0;
        fitFigureColumns(1, MaxCols(), 1, MaxRows(), true);
        return;
    }
    // Not known until each column is measured.
    m_figureWidth.clear();
    m_figuresDue.assign(size_t(MaxCols()) + 1, 1);
    m_figuresDue[0] = 0;
    m_figuresDueCount = MaxCols();
    fitDueColumnsInView();
}

bool SpreadGrid::figuresMayNotFit(int col) const
{
    // Cells written since the last turn of the event loop are measured on the next.
    if (m_fitPending && col - 1 >= m_fitDirty.left() && col - 1 <= m_fitDirty.right())
        return true;
    const auto it = m_figureWidth.constFind(col);
    return it == m_figureWidth.constEnd() || (it.value() > 0 && columnWidth(col - 1) <= it.value());
}

void SpreadGrid::fitColumnWhenSeen(int col)
{
    if (size_t(col) < m_figuresDue.size() && m_figuresDue[size_t(col)])
        fitDueColumnsInView();
    else
        fitFigureColumns(col, col, 1, MaxRows(), true);
}

void SpreadGrid::fitDueColumnsInView()
{
    // Each round measures at least one column; a column narrowed back to its set width may bring the next
    // ones into view.
    while (m_figuresDueCount > 0 && m_redraw && viewport()->width() > 0) {
        std::vector<int> due;
        const auto take = [this, &due](int logical) {
            const size_t col = size_t(logical) + 1;
            if (logical >= 0 && col < m_figuresDue.size() && m_figuresDue[col] && !isColumnHidden(logical)) {
                m_figuresDue[col] = 0;
                --m_figuresDueCount;
                due.push_back(int(col));
            }
        };
        for (int c = 0; c < m_frozenCount; ++c)
            take(c);
        const int first = std::max(0, columnAt(frozenWidth()));
        const int last = columnAt(viewport()->width() - 1);
        for (int c = first; c <= (last < 0 ? MaxCols() - 1 : last); ++c)
            take(c);
        if (due.empty())
            return;
        for (int col : due)
            fitFigureColumns(col, col, 1, MaxRows(), true);
    }
}

void SpreadGrid::fitFigureColumns(int c1, int c2, int r1, int r2, bool whole)
{
    c1 = std::max(1, c1);
    c2 = std::min(MaxCols(), c2);
    r1 = std::max(1, r1);
    r2 = std::min(MaxRows(), r2);
    const SpreadModel& sheet = *m_model;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    const int gridLine = showGrid() ? 1 : 0;
    for (int c = c1; c <= c2; ++c) {
        if (isColumnHidden(c - 1))
            continue;
        // Cells joined across columns (a total row's label) take the room of all their columns.
        const std::vector<char> skip = FigureShapes::rowsJoinedAcross(sheet, c);
        FigureShapes shapes;
        for (int r = r1; r <= r2; ++r) {
            if (skip.empty() || !skip[size_t(r)])
                shapes.noteCell(sheet, c, r);
        }
        int needed = int(std::ceil(shapes.widest([&](const FigureFont& f, const QString& shape) {
            const QFont cellFont = f.applied(font());
            option.font = cellFont;
            option.fontMetrics = QFontMetrics(cellFont);
            option.text = FigureShapes::widestDigitText(shape, QFontMetricsF(cellFont));
            return double(style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width());
        })));
        if (needed > 0)
            needed += gridLine;
        // A column measured in part stays unknown until it is measured whole.
        if (whole)
            m_figureWidth.insert(c, needed);
        else if (const auto known = m_figureWidth.find(c); known != m_figureWidth.end())
            known.value() = std::max(known.value(), needed);
        // The width the program, the layout or the user gave the column is the least it shows.
        const int given =
            m_colWidth.contains(c) ? std::max(0, qRound(m_colWidth.value(c) * charPixels())) : m_header->defaultSectionSize();
        const int width = whole ? std::max(given, needed) : std::max(columnWidth(c - 1), needed);
        if (width == columnWidth(c - 1))
            continue;
        // The frozen part follows through the view's geometry update.
        const bool resizing = m_programResize;
        m_programResize = true;
        setColumnWidth(c - 1, width);
        m_programResize = resizing;
    }
}
