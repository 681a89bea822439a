/*
 * Keeps a page as a QImage and draws on it with a short-lived painter for each text or shape.
 * Positions arrive in the scale unit, are turned into pixels and go to the shared drawing
 * functions. After each change the pageChanged hook runs.
 */
#include "grid/print/MilliPageImage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "grid/print/MilliPaintDrawing.h"
#include "ui/Twips.h"

namespace {

constexpr double kInchesPerMetre = 1 / 0.0254;

}  // namespace

MilliPageImage::MilliPageImage(int widthTwips, int heightTwips, const QColor& background)
    : m_widthTwips(widthTwips), m_heightTwips(heightTwips), m_background(background)
{
    // During construction the hook reaches this class's own empty version, not an override.
    setPageSize(widthTwips, heightTwips);
}

void MilliPageImage::setPageSize(int widthTwips, int heightTwips)
{
    m_widthTwips = widthTwips;
    m_heightTwips = heightTwips;
    m_dpiX = 1440.0 / Twips::screenPerPixelX();
    m_dpiY = 1440.0 / Twips::screenPerPixelY();
    // At least one pixel each way, because a QPainter can't draw on an empty image.
    m_image = QImage(std::max(1, Twips::toPixelsX(widthTwips)), std::max(1, Twips::toPixelsY(heightTwips)), QImage::Format_RGB32);
    // Font metrics and point sizes follow the image's own resolution, so it must match m_dpiX: 96
    // dpi gives 3780 dots per metre.
    m_image.setDotsPerMeterX(int(std::lround(m_dpiX * kInchesPerMetre)));
    m_image.setDotsPerMeterY(int(std::lround(m_dpiY * kInchesPerMetre)));
    m_image.fill(m_background);
    pageChanged();
}

void MilliPageImage::drawText(const QPointF& topLeft, const QString& text)
{
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    MilliPaintDrawing::text(painter, toDots(topLeft), text, currentFont(), ForeColor(), FontTransparent(), m_background);
    // The painter is ended first, so the hook sees a finished image.
    painter.end();
    pageChanged();
}

void MilliPageImage::drawShape(const QPointF& from, const QPointF& to, int drawWidth, quint32 rgb, Shape shape)
{
    QPainter painter(&m_image);
    MilliPaintDrawing::shape(painter, toDots(from), toDots(to), drawWidth, rgb, shape);
    painter.end();
    pageChanged();
}
