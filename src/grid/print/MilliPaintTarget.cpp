#include "grid/print/MilliPaintTarget.h"

#include <QFontMetricsF>
#include <QPaintDevice>

#include "core/AppError.h"
#include "grid/print/modMy_VBPrintMilli.h"

namespace {

constexpr long kInvalidPropertyValue = 380;

AppError invalidPropertyValue()
{
    return AppError(kInvalidPropertyValue, QStringLiteral("Invalid property value"));
}

}  // namespace

MilliPaintTarget::~MilliPaintTarget()
{
    // The derived part is already destroyed here, so the pointer may serve only as an identity,
    // not for virtual calls.
    modVBPrint::forgetTarget(this);
}

void MilliPaintTarget::setScaleMode(int mode)
{
    switch (mode) {
    case kScaleTwip:
    case kScalePoint:
    case kScalePixel:
    case kScaleInch:
    case kScaleMillimetre:
    case kScaleCentimetre: m_scaleMode = mode; return;
    default: throw invalidPropertyValue();
    }
}

void MilliPaintTarget::setFontSize(double points)
{
    // The negated test also refuses NaN.
    if (!(points > 0))
        throw invalidPropertyValue();
    m_fontSize = points;
}

double MilliPaintTarget::unitsPerInch(bool horizontal) const
{
    switch (m_scaleMode) {
    case kScalePoint: return 72.0;
    case kScalePixel: return horizontal ? dpiX() : dpiY();
    case kScaleInch: return 1.0;
    case kScaleMillimetre: return 25.4;
    case kScaleCentimetre: return 2.54;
    // Twips, the one remaining mode, since setScaleMode lets no other value in.
    default: return 1440.0;
    }
}

double MilliPaintTarget::dotsPerUnitX() const
{
    // At 600 dpi in millimetres this is 600 / 25.4, about 23.6 dots per unit.
    return dpiX() / unitsPerInch(true);
}

double MilliPaintTarget::dotsPerUnitY() const
{
    return dpiY() / unitsPerInch(false);
}

QPointF MilliPaintTarget::toDots(const QPointF& units) const
{
    return QPointF(units.x() * dotsPerUnitX(), units.y() * dotsPerUnitY());
}

QFont MilliPaintTarget::currentFont() const
{
    QFont font(m_fontName);
    font.setPointSizeF(m_fontSize);
    font.setBold(m_fontBold);
    return font;
}

double MilliPaintTarget::TextWidth(const QString& text) const
{
    if (text.isEmpty())
        return 0;
    const QFontMetricsF metrics(currentFont(), metricsDevice());
    return metrics.horizontalAdvance(text) / dotsPerUnitX();
}

double MilliPaintTarget::TextHeight(const QString& text) const
{
    if (text.isEmpty())
        return 0;
    const QFontMetricsF metrics(currentFont(), metricsDevice());
    // The height is that of one line in the font, whatever the text contains.
    return metrics.height() / dotsPerUnitY();
}

void MilliPaintTarget::Print(const QString& text)
{
    // An empty text measures 0, so a space stands in for it and a blank line still moves down.
    const double height = TextHeight(text.isEmpty() ? QStringLiteral(" ") : text);
    if (!text.isEmpty())
        drawText(QPointF(m_currentX, m_currentY), text);
    m_currentX = 0;
    m_currentY += height;
}

void MilliPaintTarget::Line(double x1, double y1, double x2, double y2, int drawWidth, quint32 rgb, Shape shape)
{
    if (drawWidth < 1)
        throw invalidPropertyValue();
    // Unlike Print, this leaves the current position alone.
    drawShape(QPointF(x1, y1), QPointF(x2, y2), drawWidth, rgb, shape);
}

void MilliPrinter::setCopies(int copies)
{
    if (copies < 1)
        throw invalidPropertyValue();
    m_copies = copies;
}
