/*
 * Draws the toolbar and page orientation pictures at run time with QPainter. The bar pictures
 * start from the same transparent 20 by 20 square, and one number picks the shape and colour
 * painted on it. The orientation picture uses its own larger square, so the upright and the
 * sideways sheet take the same room.
 */
#include "grid/print/SpreadPrintIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace SpreadPrintIcons {

namespace {

constexpr int kSize = 20;

QPixmap blank()
{
    QPixmap pm(kSize, kSize);
    // A new pixmap holds undefined pixels until it is filled.
    pm.fill(Qt::transparent);
    return pm;
}

void arrow(QPainter& p, bool right, const QColor& colour)
{
    QPainterPath path;
    if (right) {
        path.moveTo(6, 4);
        path.lineTo(15, 10);
        path.lineTo(6, 16);
    } else {
        path.moveTo(14, 4);
        path.lineTo(5, 10);
        path.lineTo(14, 16);
    }
    path.closeSubpath();
    p.fillPath(path, colour);
}

}  // namespace

QPixmap barPicture(int n)
{
    QPixmap pm = blank();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0, 70, 140);
    const QColor grey(150, 150, 150);
    switch (n) {
    case 1:  // zoom: a magnifying glass
        p.setPen(QPen(ink, 2));
        p.drawEllipse(QRectF(3, 3, 10, 10));
        p.drawLine(QPointF(12, 12), QPointF(17, 17));
        break;
    case 3:
    // The enabled and disabled arrows share one shape and differ only in colour: 3 is blue, 4 is
    // grey.
    case 4: arrow(p, false, n == 3 ? ink : grey); break;
    case 7:
    case 8: arrow(p, true, n == 7 ? ink : grey); break;
    case 6:  // print: a printer with a sheet
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 2, 8, 6));
        p.setBrush(QColor(90, 90, 90));
        p.drawRoundedRect(QRectF(2, 8, 16, 7), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6, 13, 8, 5));
        break;
    case 9:  // setup: a sheet with its margins
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 2, 12, 16));
        p.setPen(QPen(ink, 1, Qt::DotLine));
        p.drawRect(QRectF(6.5, 4.5, 7, 11));
        break;
    case 10:  // close: a cross
        p.setPen(QPen(QColor(170, 0, 0), 2.5));
        p.drawLine(QPointF(5, 5), QPointF(15, 15));
        p.drawLine(QPointF(15, 5), QPointF(5, 15));
        break;
    // A number without a picture gives the transparent square, not a null pixmap.
    default: break;
    }
    return pm;
}

QPixmap orientationPicture(bool landscape)
{
    const QSize sheet = landscape ? QSize(40, 28) : QSize(28, 40);
    QPixmap pm(42, 42);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The sheet is centred. One is taken off each side because a one-pixel outline reaches one
    // pixel past the rectangle: landscape starts at (1, 7) and measures 39 by 27.
    const QRect r((42 - sheet.width()) / 2, (42 - sheet.height()) / 2, sheet.width() - 1, sheet.height() - 1);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(QColor(120, 120, 120));
    // Landscape runs from 12 to 28 and gets five lines; portrait runs from 6 to 34 and gets eight.
    for (int y = r.top() + 5; y < r.bottom() - 3; y += 4)
        p.drawLine(r.left() + 4, y, r.right() - 4, y);
    return pm;
}

}  // namespace SpreadPrintIcons
