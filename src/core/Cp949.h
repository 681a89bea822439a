#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

/// The Korean code page 949 in one place: the byte length that the printed vouchers and the text boxes'
/// limits count in, cuts by bytes that never split a character, and the exact conversion to and from
/// code-page bytes (glibc iconv "CP949").
///
/// Byte length rule: a character of the ASCII range (U+0000 to U+007F) is 1 byte; every other character is
/// 2 bytes. This is exactly the code page's own length for every character the code page holds (Hangul
/// syllables, Hanja, symbols are double-byte; the code page has no other single bytes). A character that
/// the code page cannot hold (an emoji, a rare symbol) also counts 2 bytes and is kept as it is: measuring
/// and cutting never replace a character, and never under-count a text against a limit.
/// "Character" means a Unicode code point: a surrogate pair is one character and is never split.
namespace Cp949 {

/// Bytes of one character (code point): 1 below U+0080, else 2.
constexpr int charLength(char32_t codePoint)
{
    return codePoint < 0x80 ? 1 : 2;
}

/// Byte length of a text. Never negative; no upper limit (texts longer than 32767 bytes are measured
/// correctly).
int byteLength(const QString& text);

/// How much of a text fits into a number of bytes.
struct Prefix {
    /// UTF-16 units of the text that fit (an index into the QString; a whole number of characters).
    qsizetype units = 0;
    /// Bytes of that prefix (<= the bytes asked for).
    int bytes = 0;
    /// True when the byte limit fell inside a double-byte character, which was left out.
    bool splitCharacter = false;
};
/// The longest leading part of the text of at most maxBytes bytes, ending on a character boundary.
/// maxBytes <= 0 gives the empty prefix.
Prefix prefix(const QString& text, int maxBytes);

/// The leading part of at most maxBytes bytes (prefix() as text).
QString leftBytes(const QString& text, int maxBytes);

/// The text as code-page bytes; nullopt when a character has no place in the code page.
std::optional<QByteArray> encode(const QString& text);
/// Code-page bytes as text; nullopt when the bytes are no valid code-page text (a stray or incomplete
/// double-byte code).
std::optional<QString> decode(const QByteArray& bytes);

}  // namespace Cp949
