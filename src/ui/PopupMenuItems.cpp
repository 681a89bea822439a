/*
 * Turns a list of texts into menu entries in one pass. The only state carried from one text to the
 * next is whether a disabling mark is pending. LeadingNumber reads the command out of each
 * ordinary text.
 */
#include "ui/PopupMenuItems.h"

namespace {

const QString kSeparator = QStringLiteral("-");
const QString kDisableNext = QStringLiteral("X");
const QString kCheckMark = QStringLiteral("[v]");

}  // namespace

qint32 LeadingNumber(const QString& text)
{
    qint64 value = 0;
    bool negative = false;
    bool started = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            continue;
        // A sign counts only before the first digit; a later one ends the number.
        if (!started && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            negative = c == QLatin1Char('-');
            started = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        started = true;
        value = value * 10 + (c.unicode() - '0');
        if (value > 0x7FFFFFFF)
            break;
    }
    return qint32(negative ? -value : value);
}

std::vector<PopupMenuItem> ParsePopupMenuItems(const QStringList& items)
{
    std::vector<PopupMenuItem> menu;
    bool disableNext = false;
    for (const QString& text : items) {
        if (text == kSeparator) {
            menu.push_back(PopupMenuItem{PopupMenuItem::Kind::Separator, 0, {}, false, true});
            continue;
        }
        if (text == kDisableNext) {
            // Two marks in a row still disable just one item.
            disableNext = true;
            continue;
        }
        PopupMenuItem item;
        // "12[v]Save" gives command 12 and a checked "Save"; "3 Open" gives 3 and "Open", as the
        // blank is skipped.
        item.command = LeadingNumber(text.left(2));
        item.caption = text.mid(2);
        if (item.caption.startsWith(kCheckMark)) {
            item.checked = true;
            item.caption = item.caption.mid(kCheckMark.size());
        }
        item.enabled = !disableNext;
        // Used up here and not at a separator, so "X", "-", "1 Cut" disables Cut.
        disableNext = false;
        menu.push_back(item);
    }
    return menu;
}
