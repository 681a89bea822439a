#pragma once
#include <QColor>
#include <QRect>
#include <QtGlobal>

/// Window sizes and positions are written in twips: 1440 to the inch, 15 to the pixel at 96 dpi.
/// Colours are written as stored, &H00BBGGRR (blue in the high byte, red in the low byte).
namespace Twips {

/// Twips per pixel for a logical DPI (15 at 96 dpi).
double perPixel(double logicalDpi = 96.0);
/// Twips per pixel of the primary screen (15 when there is no screen).
double screenPerPixelX();
double screenPerPixelY();
/// Twips to whole pixels, rounded to nearest, at the primary screen's DPI.
int toPixelsX(int twips);
int toPixelsY(int twips);
/// Pixels to twips at the primary screen's DPI.
int fromPixelsX(int pixels);
int fromPixelsY(int pixels);
/// A control's place written in twips (left, top, width, height), in pixels.
QRect toPixelRect(int left, int top, int width, int height);

}  // namespace Twips

/// A colour written as &H00BBGGRR.
QColor colorFromBgr(quint32 bgr);
/// The &H00BBGGRR value of a colour.
quint32 bgrFromColor(const QColor& color);
