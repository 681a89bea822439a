/*
 * Draws a framed panel with a coloured background and a one-line caption. Setters store their
 * value and ask for a repaint; the two colours pass through the palette, which the frame's own
 * painting and the background fill use.
 */
#include "ui/SSPanel.h"

#include <QPainter>

#include "ui/Twips.h"

namespace {

// Room between the frame and the caption, in pixels.
constexpr int kCaptionMargin = 3;

}  // namespace

SSPanel::SSPanel(const QString& caption, QWidget* parent) : QFrame(parent), m_caption(caption)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    // Without this a child widget shows its parent's background, not the panel's Window colour.
    setAutoFillBackground(true);
    applyColours();
}

void SSPanel::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    // The size hint depends on the caption, so the layout has to ask again.
    updateGeometry();
    update();
}

void SSPanel::setBackColor(quint32 bgr)
{
    // Only the low 24 bits are kept: 0x12345678 becomes 0x345678.
    m_backColor = bgr & 0xFFFFFF;
    applyColours();
}

void SSPanel::setForeColor(quint32 bgr)
{
    m_foreColor = bgr & 0xFFFFFF;
    applyColours();
}

void SSPanel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void SSPanel::setTextEffect(TextEffect effect)
{
    m_textEffect = effect;
    update();
}

QSize SSPanel::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextSingleLine, m_caption);
    // With a 1 pixel frame this is 2 * (1 + 3) = 8, so text of 50 by 15 asks for 58 by 23.
    const int frame = 2 * (frameWidth() + kCaptionMargin);
    return {text.width() + frame, text.height() + frame};
}

void SSPanel::applyColours()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colorFromBgr(m_backColor));
    pal.setColor(QPalette::WindowText, colorFromBgr(m_foreColor));
    setPalette(pal);
    update();
}

void SSPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_caption.isEmpty())
        return;
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(kCaptionMargin, 0, -kCaptionMargin, 0);
    if (m_textEffect == TextEffect::Raised) {
        painter.setPen(palette().color(QPalette::Light));
        // The light copy, one pixel right and down, is drawn first so that the caption lies over
        // it.
        painter.drawText(area.translated(1, 1), int(m_alignment), m_caption);
    }
    painter.setPen(colorFromBgr(m_foreColor));
    painter.drawText(area, int(m_alignment), m_caption);
}
