#pragma once
#include <QString>
#include <QStringList>
#include <vector>

/// One entry of a context menu built from an item list.
struct PopupMenuItem {
    enum class Kind { Separator, Command };
    Kind kind = Kind::Command;
    /// The number the menu answers when this item is chosen (0 to 99; 0 answers like dismissing).
    qint32 command = 0;
    QString caption;
    bool checked = false;
    bool enabled = true;

    bool operator==(const PopupMenuItem&) const = default;
};

/// Reads the item list of a context menu, in order:
///   "-"  a separator;
///   "X"  no entry of its own: the next ordinary item is disabled (separators between do not use it up);
///   any other text: an ordinary item whose command number is its first two characters read as a number
///        (blanks skipped, reading stops at the first other character; nothing readable gives 0) and
///        whose caption is the text from the third character on; a caption beginning "[v]" is shown
///        checked and loses those three characters.
/// A trailing "X" with no item after it has no effect.
std::vector<PopupMenuItem> ParsePopupMenuItems(const QStringList& items);

/// The number formed by the leading digits of text (blanks skipped, an optional sign first), 0 when it
/// starts with anything else.
qint32 LeadingNumber(const QString& text);
