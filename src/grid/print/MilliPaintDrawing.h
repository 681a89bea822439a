#pragma once
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

#include "grid/print/MilliPaintTarget.h"

class QPainter;

/// The drawing that the printer and the page image share, in device pixels.
namespace MilliPaintDrawing {

/// The text with its top-left corner at the point, in the font and the RGB colour; opaque text first
/// fills its box with the background.
void text(QPainter& painter, const QPointF& topLeft, const QString& text, const QFont& font, quint32 rgb, bool transparent,
          const QColor& background);

/// A line, box outline or filled box between two corners, drawWidth pixels wide, in the RGB colour.
void shape(QPainter& painter, const QPointF& from, const QPointF& to, int drawWidth, quint32 rgb, MilliPaintTarget::Shape shape);

}  // namespace MilliPaintDrawing
