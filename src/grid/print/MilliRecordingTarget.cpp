/*
 * Stores each text and shape with the page number and settings in force at the call, leaving
 * positions unconverted.
 */
#include "grid/print/MilliRecordingTarget.h"

#include <cmath>

// The one-pixel image is never drawn on; it only lends its resolution to font metrics. 600 dpi
// becomes 23622 dots per metre.
MilliRecordingTarget::MilliRecordingTarget(double dotsPerInch) : m_dpi(dotsPerInch), m_metrics(1, 1, QImage::Format_RGB32)
{
    const int dotsPerMetre = int(std::lround(dotsPerInch / 0.0254));
    m_metrics.setDotsPerMeterX(dotsPerMetre);
    m_metrics.setDotsPerMeterY(dotsPerMetre);
}

void MilliRecordingTarget::drawText(const QPointF& topLeft, const QString& text)
{
    m_texts.push_back({m_page, topLeft.x(), topLeft.y(), text, FontName(), FontSize(), FontBold(), ForeColor()});
}

void MilliRecordingTarget::drawShape(const QPointF& from, const QPointF& to, int drawWidth, quint32 rgb, Shape shape)
{
    m_drawings.push_back({m_page, from.x(), from.y(), to.x(), to.y(), drawWidth, rgb, shape});
}
