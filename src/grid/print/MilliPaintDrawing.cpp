/*
 * Draws one text or one shape with a painter the caller has already opened, in coordinates already
 * converted to device pixels. Pen, brush and font are set on each call and left changed
 * afterwards.
 */
#include "grid/print/MilliPaintDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include "ui/Twips.h"

namespace MilliPaintDrawing {

void text(QPainter& painter, const QPointF& topLeft, const QString& text, const QFont& font, quint32 rgb, bool transparent,
          const QColor& background)
{
    painter.setFont(font);
    // Measured on the painter's own device, so the filled box fits the text at that resolution.
    const QFontMetricsF metrics(font, painter.device());
    if (!transparent)
        painter.fillRect(QRectF(topLeft, QSizeF(metrics.horizontalAdvance(text), metrics.height())), background);
    painter.setPen(colorFromBgr(rgb & 0xFFFFFF));
    // drawText takes the baseline, so the ascent is added to the top edge.
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

void shape(QPainter& painter, const QPointF& from, const QPointF& to, int drawWidth, quint32 rgb, MilliPaintTarget::Shape shape)
{
    const QColor color = colorFromBgr(rgb & 0xFFFFFF);
    QPen pen(color, drawWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(shape == MilliPaintTarget::Shape::FilledBox ? QBrush(color) : QBrush(Qt::NoBrush));
    if (shape == MilliPaintTarget::Shape::Line)
        painter.drawLine(from, to);
    else
        painter.drawRect(QRectF(from, to).normalized());
}

}  // namespace MilliPaintDrawing
