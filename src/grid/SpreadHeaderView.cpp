/*
 * Paints the column and row headers from the grid's texts and colours, while QHeaderView keeps the
 * section sizes, hiding and clicks. The column header replaces painting entirely: it walks the
 * header rows across the sections to repaint and sends plain and joined cells alike through
 * paintCell. The row header does the same with paintBlock only when it has several columns or
 * joined blocks; otherwise QHeaderView draws the rows and calls paintSection for each. The setters
 * store their values and ask for a repaint, so they may be called in any order.
 */
#include "grid/SpreadHeaderView.h"

#include <QPainter>
#include <QItemSelectionModel>
#include <QPaintEvent>
#include <set>

#include "grid/SpreadModel.h"
#include "ui/Twips.h"

SpreadHeaderView::SpreadHeaderView(SpreadModel* model, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), m_model(model)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void SpreadHeaderView::setRowHeightPixels(int px)
{
    // The floor of 4 pixels keeps a header row from vanishing when zero or a negative height is
    // passed.
    m_rowPx = std::max(4, px);
    // The height in sizeHint depends on m_rowPx, so the layout has to ask for it again; a repaint
    // alone would keep the old header height.
    updateGeometry();
    viewport()->update();
}

void SpreadHeaderView::setColors(const QColor& shadow, const QColor& text)
{
    m_shadow = shadow;
    m_text = text;
    viewport()->update();
}

int SpreadHeaderView::headerRowAt(int y) const
{
    const int h = y / std::max(1, m_rowPx);
    // Integer division rounds towards zero, so y = -5 also gives h = 0 and needs its own test.
    // With rows of 20 pixels, y = 45 gives h = 2, which is a header row only if there are at least
    // three.
    if (y < 0 || h >= m_model->colHeaderRows())
        return 0;
    return Spread::kHeader + h;
}

QSize SpreadHeaderView::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(m_rowPx * m_model->colHeaderRows());
    return s;
}

void SpreadHeaderView::paintCell(QPainter& p, const QRect& rect, int col, int row) const
{
    const CellStyle st = m_model->style(col, row);
    // Each property of the style falls back by itself: a cell may set only its background and
    // still take the text colour and font of the header.
    p.fillRect(rect, st.backColor.gen ? colorFromBgr(st.backColor.value) : m_shadow);
    p.setPen(QColor(160, 170, 180));
    // Only the right and bottom edges are drawn, so neighbouring cells share one line instead of
    // showing two side by side.
    p.drawLine(rect.topRight(), rect.bottomRight());
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    QFont f = font();
    if (st.fontSize.gen)
        f.setPointSizeF(st.fontSize.value);
    if (st.fontBold.gen)
        f.setBold(st.fontBold.value);
    p.setFont(f);
    p.setPen(st.foreColor.gen ? colorFromBgr(st.foreColor.value) : m_text);
    p.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextWordWrap, m_model->text(col, row));
}

void SpreadHeaderView::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), m_shadow);
    const int n = count();
    if (n == 0)
        return;
    // visualIndexAt answers -1 where no section lies. On the left that becomes the first section,
    // on the right the last one, so a strip reaching past the columns still paints them all.
    const int first = std::max(0, visualIndexAt(event->rect().left()));
    int last = visualIndexAt(event->rect().right());
    if (last < 0)
        last = n - 1;
    // Every cell of a joined block finds the same span, in each column and header row it covers.
    // The set lets the first one met paint the block, even when the span's own first column is
    // scrolled out of view.
    std::set<const CellSpan*> drawn;
    for (int h = 0; h < m_model->colHeaderRows(); ++h) {
        const int row = Spread::kHeader + h;
        for (int v = first; v <= last; ++v) {
            const int logical = logicalIndex(v);
            if (isSectionHidden(logical))
                continue;
            const int col = logical + 1;
            const CellSpan* span = m_model->spanAt(col, row);
            if (!span) {
                paintCell(p, QRect(sectionViewportPosition(logical), h * m_rowPx, sectionSize(logical), m_rowPx), col, row);
                continue;
            }
            if (!drawn.insert(span).second)
                continue;
            // The joined cell covers every shown column of the span and the header rows it reaches.
            int left = INT_MAX;
            int right = INT_MIN;
            // Span columns count from 1 and sections from 0. Hidden columns add nothing: widths of
            // 50, hidden and 70 give a rectangle 120 pixels wide.
            for (int c = span->col; c < span->col + span->cols && c <= n; ++c) {
                if (c < 1 || isSectionHidden(c - 1))
                    continue;
                left = std::min(left, sectionViewportPosition(c - 1));
                right = std::max(right, sectionViewportPosition(c - 1) + sectionSize(c - 1));
            }
            const int top = (span->row - Spread::kHeader) * m_rowPx;
            // A span may reach below the header: with three header rows, one that starts in the
            // second and is 5 rows high is cut to 2.
            const int rows = std::min(span->rows, m_model->colHeaderRows() - (span->row - Spread::kHeader));
            if (left < right)
                paintCell(p, QRect(left, top, right - left, rows * m_rowPx), span->col, span->row);
        }
    }
}

SpreadRowHeaderView::SpreadRowHeaderView(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
    setDefaultAlignment(Qt::AlignCenter);
}

void SpreadRowHeaderView::setColors(const QColor& shadow, const QColor& text)
{
    m_shadow = shadow;
    m_text = text;
    viewport()->update();
}

void SpreadRowHeaderView::paintBlock(QPainter& painter, const QRect& rect, const QString& text, bool current) const
{
    painter.fillRect(rect, m_shadow);
    painter.setPen(QColor(160, 170, 180));
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    QFont f = font();
    // The active row's number stands out, as the selection does in the cells.
    f.setBold(current);
    painter.setFont(f);
    painter.setPen(m_text);
    painter.drawText(rect, Qt::AlignCenter, text);
}

void SpreadRowHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const bool current = selectionModel() && selectionModel()->currentIndex().row() == logicalIndex;
    paintBlock(*painter, rect, model()->headerData(logicalIndex, Qt::Vertical).toString(), current);
}

void SpreadRowHeaderView::setColumnWidths(const std::vector<int>& widths)
{
    m_widths = widths;
    viewport()->update();
}

void SpreadRowHeaderView::setCellText(int col, int row, const QString& text)
{
    m_texts.insert({col, row}, text);
    viewport()->update();
}

QString SpreadRowHeaderView::cellText(int col, int row) const
{
    // Column 0 is read from the model, so a text stored for it in m_texts does not show. Other
    // columns give an empty string where none was set.
    if (col == 0)
        return model() ? model()->headerData(row, Qt::Vertical).toString() : QString();
    return m_texts.value({col, row});
}

void SpreadRowHeaderView::addSpan(const Span& span)
{
    // A new span removes each one it overlaps, even in a single cell, so the stored spans stay
    // disjoint and blockAt can return its first match. Adding a 1 x 1 span therefore just splits
    // the block that covered it.
    std::erase_if(m_spans, [&span](const Span& o) {
        return o.col < span.col + span.cols && span.col < o.col + o.cols && o.row < span.row + span.rows
               && span.row < o.row + o.rows;
    });
    if (span.cols > 1 || span.rows > 1)
        m_spans.push_back(span);
    viewport()->update();
}

void SpreadRowHeaderView::clearSpans()
{
    m_spans.clear();
    viewport()->update();
}

SpreadRowHeaderView::Span SpreadRowHeaderView::blockAt(int col, int row) const
{
    for (const Span& s : m_spans) {
        if (col >= s.col && col < s.col + s.cols && row >= s.row && row < s.row + s.rows)
            return s;
    }
    return {col, row, 1, 1};
}

void SpreadRowHeaderView::paintEvent(QPaintEvent* event)
{
    if (!ownLayout() || !model()) {
        QHeaderView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().window());
    const int rows = count();
    if (rows == 0)
        return;
    const int first = std::max(0, logicalIndexAt(event->rect().top()));
    int last = logicalIndexAt(event->rect().bottom());
    if (last < 0)
        last = rows - 1;
    // Spans can exist without any widths set; the single column then fills the header.
    std::vector<int> widths = m_widths.empty() ? std::vector<int>{viewport()->width()} : m_widths;
    std::vector<int> lefts(widths.size() + 1, 0);
    // Running sums of the widths: 40 and 60 give 0, 40, 100, so a block over both columns is
    // lefts[2] - lefts[0] = 100 pixels wide.
    for (size_t c = 0; c < widths.size(); ++c)
        lefts[c + 1] = lefts[c] + widths[c];
    const int current = selectionModel() ? selectionModel()->currentIndex().row() : -1;
    for (int row = first; row <= last; ++row) {
        if (isSectionHidden(row))
            continue;
        for (int col = 0; col < int(widths.size()); ++col) {
            // When rows 3 to 6 are joined and painting begins at row 5, the block is painted at
            // row 5 but its top still comes from row 3. The text thus stays centred on the whole
            // block while scrolling.
            Span b = blockAt(col, row);
            // A joined block is painted once, from its first row on screen.
            if (b.col != col || (b.row != row && row != first))
                continue;
            // A span may name more columns or rows than there are; cutting both keeps the lefts
            // index in range and lastRow on an existing row.
            b.cols = std::min(b.cols, int(widths.size()) - b.col);
            const int lastRow = std::min(b.row + b.rows, rows) - 1;
            const int top = sectionViewportPosition(b.row);
            const int bottom = sectionViewportPosition(lastRow) + sectionSize(lastRow);
            const QRect rect(lefts[size_t(b.col)], top, lefts[size_t(b.col + b.cols)] - lefts[size_t(b.col)], bottom - top);
            paintBlock(painter, rect, cellText(b.col, b.row), current >= b.row && current <= lastRow);
        }
    }
}
