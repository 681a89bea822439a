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
    m_rowPx = std::max(4, px);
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
    p.fillRect(rect, st.backColor.gen ? colorFromBgr(st.backColor.value) : m_shadow);
    p.setPen(QColor(160, 170, 180));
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
    const int first = std::max(0, visualIndexAt(event->rect().left()));
    int last = visualIndexAt(event->rect().right());
    if (last < 0)
        last = n - 1;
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
            for (int c = span->col; c < span->col + span->cols && c <= n; ++c) {
                if (c < 1 || isSectionHidden(c - 1))
                    continue;
                left = std::min(left, sectionViewportPosition(c - 1));
                right = std::max(right, sectionViewportPosition(c - 1) + sectionSize(c - 1));
            }
            const int top = (span->row - Spread::kHeader) * m_rowPx;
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

void SpreadRowHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->fillRect(rect, m_shadow);
    painter->setPen(QColor(160, 170, 180));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    QFont f = font();
    // The active row's number stands out, as the selection does in the cells.
    if (selectionModel() && selectionModel()->currentIndex().row() == logicalIndex)
        f.setBold(true);
    painter->setFont(f);
    painter->setPen(m_text);
    painter->drawText(rect, Qt::AlignCenter, model()->headerData(logicalIndex, Qt::Vertical).toString());
}
