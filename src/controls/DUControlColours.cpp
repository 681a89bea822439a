/*
 * Turns stored colour numbers into palette colours and paints entry widgets with them. apply()
 * passes both numbers through resolve(), which reads the application palette at that moment, so a
 * system colour follows a later palette change only when apply() runs again.
 */
#include "controls/DUControlColours.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include "ui/Twips.h"

namespace DUControlColours {

QColor resolve(quint32 value)
{
    // The high bit picks the branch: 0x0080FF is a fixed colour, while 0x80000005 has the low byte
    // 05 and gives Base. Unlisted system numbers give Window.
    if (!(value & 0x80000000u))
        return colorFromBgr(value);
    const QPalette palette = QApplication::palette();
    switch (value & 0xFFu) {
    case 0x05: return palette.color(QPalette::Base);
    case 0x08: return palette.color(QPalette::Text);
    case 0x0D: return palette.color(QPalette::Highlight);
    case 0x0E: return palette.color(QPalette::HighlightedText);
    case 0x0F: return palette.color(QPalette::Button);
    case 0x11: return palette.color(QPalette::PlaceholderText);
    case 0x12: return palette.color(QPalette::ButtonText);
    default: return palette.color(QPalette::Window);
    }
}

void apply(QWidget* entry, quint32 background, quint32 foreground)
{
    QPalette palette = entry->palette();
    const QColor back = resolve(background);
    const QColor fore = resolve(foreground);
    // A line edit paints its field with Base, a pick-only list with Button: set both.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, back);
        palette.setColor(group, QPalette::Button, back);
        palette.setColor(group, QPalette::Window, back);
    }
    // Disabled is left out, so a disabled entry keeps the text colour its palette already had.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, fore);
        palette.setColor(group, QPalette::ButtonText, fore);
    }
    entry->setPalette(palette);
}

}  // namespace DUControlColours
