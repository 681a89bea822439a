/*
 * Keeps the widget exactly as large as its page image and paints by copying from that image, so
 * drawing survives repaints.
 */
#include "grid/print/PreviewPaper.h"

#include <QApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QPalette>

namespace {

// The paper of a new preview: portrait, 8.25 x 12 inches.
constexpr int kPortraitWidth = 11880;
// At 1440 twips to the inch, 17280 / 1440 = 12.
constexpr int kPortraitHeight = 17280;

}  // namespace

PreviewPaper::PreviewPaper(QWidget* parent)
    : QWidget(parent), MilliPageImage(kPortraitWidth, kPortraitHeight, QApplication::palette().color(QPalette::Base))
{
    setObjectName(QStringLiteral("picPaper"));
    // Qt no longer clears the background, so paintEvent must cover the exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(image().size());
}

void PreviewPaper::setPaperSize(int widthTwips, int heightTwips)
{
    // Comes first because resize reads the new image's size.
    setPageSize(widthTwips, heightTwips);
    resize(image().size());
    emit paperResized();
}

QSize PreviewPaper::sizeHint() const
{
    return image().size();
}

void PreviewPaper::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), image(), event->rect());
}

void PreviewPaper::pageChanged()
{
    update();
}
