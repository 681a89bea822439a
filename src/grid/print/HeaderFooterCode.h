#pragma once
#include <QChar>
#include <QString>
#include <optional>
#include <vector>

/// The code language of printed headers and footers: text mixed with codes that begin with "/".
///
///   /n end of line          /l /c /r  left, centre, right part of the line
///   /fn"name" /fz"size"     font name and size     /fb1 /fi1 /fu1 /fk1 (0: off)  bold, italic, underline, strike
///   /fsd store the font as font d                  /fd  make stored font d the current font
///   /p page number          /pc page count         //   one "/"
///
/// One reader serves the printer and the header and footer editor: it cuts a string into tokens, and each
/// reader applies them by its own rules.
namespace HeaderFooterCode {

enum class Kind {
    Text,        ///< Plain text (never holds "/"); atEnd when it runs to the end of the string.
    Slash,       ///< "//": one "/" character.
    NewLine,     ///< "/n"
    Left,        ///< "/l"
    Center,      ///< "/c"
    Right,       ///< "/r"
    FontName,    ///< "/fn" with the name between double quotes in text
    FontSize,    ///< "/fz" with the size between double quotes in text
    Bold,        ///< "/fb" with its switch character in arg
    Italic,      ///< "/fi"
    Underline,   ///< "/fu"
    Strike,      ///< "/fk"
    StoreFont,   ///< "/fs" with the digit in arg
    UseFont,     ///< "/f" with the digit in arg
    PageNumber,  ///< "/p"
    PageCount,   ///< "/pc"
    Unknown,     ///< "/" and a character that is no code: both are skipped
};

struct Token {
    Kind kind = Kind::Text;
    QString text;
    QChar arg;
    bool atEnd = false;
};

/// What stopped the reading before the end of the string.
enum class Stop {
    None,
    FontName,  ///< a font name without its closing double quote within 100 characters
    FontSize,  ///< a font size likewise
};

struct Tokens {
    std::vector<Token> tokens;
    Stop stop = Stop::None;
};

/// Cuts a code string into tokens. A lone "/" at the very end is dropped.
Tokens tokenize(const QString& code);

/// The largest size in points a "/fz" code may give, as the grid's own font sizes.
inline constexpr double kMaxFontSize = 409;

/// The size a "/fz" code gives: its number when that is above 0 and at most kMaxFontSize; none for any
/// other text, and the current size stays. A size like "1e9" would make a line thousands of points high.
std::optional<double> fontSize(const QString& text);

/// Caller text made safe for a code string: every "/" doubled, so that it prints as itself.
QString escapeText(const QString& text);

/// A switch code's value: "0" is off, any other character on.
inline bool switchOn(QChar arg)
{
    return arg != QLatin1Char('0');
}

/// The definition of a stored font as the print entry writes it:
/// /fn"name"/fz"size"/fb1 (or /fb0)/fu0/fs<k>.
QString fontDefinition(int k, const QString& name, int size, bool bold);

}  // namespace HeaderFooterCode
