/*
 * Keeps a button's colours and pointer number as given and translates them into Qt's palette and
 * cursor. Both colour setters store their value, mark it as the button's own and end in
 * applyColours().
 */
#include "ui/chameleonButton.h"

#include "ui/Twips.h"

chameleonButton::chameleonButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
}

void chameleonButton::setBackColor(quint32 bgr)
{
    // Drops the top byte: 0xFF112233 is kept as 0x112233. The flag, not the value, marks an own
    // colour, so 0 works as black.
    m_backColor = bgr & 0xFFFFFF;
    m_ownBackColor = true;
    applyColours();
}

void chameleonButton::setForeColor(quint32 bgr)
{
    m_foreColor = bgr & 0xFFFFFF;
    m_ownForeColor = true;
    applyColours();
}

void chameleonButton::setMousePointer(int pointer)
{
    m_mousePointer = pointer;
    // The number is kept as given even when it is unknown and only unsets the cursor.
    switch (pointer) {
    case kPointerArrow: setCursor(Qt::ArrowCursor); break;
    case kPointerCross: setCursor(Qt::CrossCursor); break;
    case kPointerIBeam: setCursor(Qt::IBeamCursor); break;
    case kPointerHourglass: setCursor(Qt::WaitCursor); break;
    case kPointerCustom: setCursor(Qt::PointingHandCursor); break;
    default: unsetCursor(); break;
    }
}

void chameleonButton::applyColours()
{
    QPalette pal = palette();
    if (m_ownBackColor)
        pal.setColor(QPalette::Button, colorFromBgr(m_backColor));
    // A disabled button keeps the style's grey text, so that a coloured caption does not look enabled.
    if (m_ownForeColor) {
        pal.setColor(QPalette::Active, QPalette::ButtonText, colorFromBgr(m_foreColor));
        pal.setColor(QPalette::Inactive, QPalette::ButtonText, colorFromBgr(m_foreColor));
    }
    setPalette(pal);
    update();
}
