#include "core/Cp949.h"

#include <QStringView>
#include <cerrno>
#include <iconv.h>

namespace {

/// Converts the whole input through iconv; nullopt on any character or sequence the target cannot take.
std::optional<QByteArray> convert(const char* to, const char* from, const QByteArray& input)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // CP949 takes at most 2 bytes per character and UTF-8 at most 3 per CP949 character: 4 per byte is ample.
    QByteArray out(input.size() * 4 + 4, Qt::Uninitialized);
    char* inPtr = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1);
    // Flush any shift state; an incomplete sequence at the end leaves inLeft > 0.
    ok = ok && iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != size_t(-1) && inLeft == 0;
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

/// The code point at i and the number of UTF-16 units it takes (a lone surrogate counts as itself).
std::pair<char32_t, int> codePointAt(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text.at(i + 1)), 2};
    return {c.unicode(), 1};
}

}  // namespace

namespace Cp949 {

int byteLength(const QString& text)
{
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const auto [cp, units] = codePointAt(text, i);
        bytes += charLength(cp);
        i += units;
    }
    return bytes;
}

Prefix prefix(const QString& text, int maxBytes)
{
    Prefix result;
    if (maxBytes <= 0)
        return result;
    for (qsizetype i = 0; i < text.size();) {
        const auto [cp, units] = codePointAt(text, i);
        const int length = charLength(cp);
        if (result.bytes + length > maxBytes) {
            result.splitCharacter = result.bytes < maxBytes;
            break;
        }
        result.bytes += length;
        i += units;
        result.units = i;
    }
    return result;
}

QString leftBytes(const QString& text, int maxBytes)
{
    return text.left(prefix(text, maxBytes).units);
}

std::optional<QByteArray> encode(const QString& text)
{
    if (!text.isValidUtf16())  // a lone surrogate would otherwise become a replacement character
        return std::nullopt;
    return convert("CP949", "UTF-8", text.toUtf8());
}

std::optional<QString> decode(const QByteArray& bytes)
{
    const auto utf8 = convert("UTF-8", "CP949", bytes);
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(*utf8);
}

}  // namespace Cp949
