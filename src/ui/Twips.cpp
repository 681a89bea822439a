/*
 * Converts twips to pixels and back at the primary screen's logical DPI, read anew at each call
 * and separately for each axis, and packs and unpacks stored colour numbers.
 */
#include "ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

double logicalDpi(bool horizontal)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96.0;
    const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi : 96.0;
}

}  // namespace

namespace Twips {

double perPixel(double dpi)
{
    // A DPI of zero or less counts as 96, which keeps the divisor positive.
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

double screenPerPixelX()
{
    return perPixel(logicalDpi(true));
}

double screenPerPixelY()
{
    return perPixel(logicalDpi(false));
}

int toPixelsX(int twips)
{
    return static_cast<int>(std::lround(twips / screenPerPixelX()));
}

int toPixelsY(int twips)
{
    return static_cast<int>(std::lround(twips / screenPerPixelY()));
}

int fromPixelsX(int pixels)
{
    // A round trip need not restore the value: at 96 dpi 100 twips become 7 pixels, and those give
    // 105 twips.
    return static_cast<int>(std::lround(pixels * screenPerPixelX()));
}

int fromPixelsY(int pixels)
{
    return static_cast<int>(std::lround(pixels * screenPerPixelY()));
}

QRect toPixelRect(int left, int top, int width, int height)
{
    // Each value is rounded on its own, so the right edge can differ from the rounded sum: left 7
    // and width 7 give 0 and 0, though 14 twips round to 1.
    return QRect(toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height));
}

}  // namespace Twips

QColor colorFromBgr(quint32 bgr)
{
    // 0x0000FF gives pure red; the top byte is ignored.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

quint32 bgrFromColor(const QColor& color)
{
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}
