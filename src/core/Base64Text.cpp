/*
 * Converts text to Base64 and back through code page 949 bytes. Encoding leaves the Base64 step to
 * Qt, while decoding looks up each character itself and rebuilds the bytes; both end failures in
 * one helper that shows the error box and returns an empty string.
 */
#include "core/Base64Text.h"

#include <QByteArray>
#include <algorithm>
#include <optional>

#include "core/Cp949.h"
#include "core/modMsgBox.h"

namespace {

const QString kInvalidArgument = QStringLiteral("Invalid procedure call or argument");
constexpr long kInvalidArgumentNumber = 5;
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

QString fail(const char* procedure)
{
    ShowProcedureError(kInvalidArgumentNumber, kInvalidArgument, QStringLiteral(") in procedure ") + QLatin1String(procedure));
    return QString();
}

/// The six-bit value of a Base64 character; 0 for "=", -1 for anything else.
int sextet(QChar c)
{
    if (c == QLatin1Char('='))
        return 0;
    // Must come before the narrowing to char below, which would turn U+0141 into 0x41 and accept
    // it as "A".
    if (c.unicode() > 0x7F)
        return -1;
    for (int i = 0; i < 64; ++i) {
        if (kAlphabet[i] == char(c.unicode()))
            return i;
    }
    return -1;
}

}  // namespace

QString EncodeStr(const QString& text)
{
    const std::optional<QByteArray> bytes = Cp949::encode(text);
    // One byte per character: the code page's bytes count equals the characters only when all are single.
    if (!bytes || bytes->size() != text.size())
        return fail("EncodeStr");
    return QString::fromLatin1(bytes->toBase64());
}

QString DecodeStr(const QString& text)
{
    QByteArray bytes;
    for (qsizetype at = 0; at < text.size(); at += 4) {
        int v[4] = {0, 0, 0, 0};
        const qsizetype groupSize = std::min<qsizetype>(4, text.size() - at);
        for (qsizetype k = 0; k < groupSize; ++k) {
            v[k] = sextet(text.at(at + k));
            if (v[k] < 0)
                return fail("DecodeStr");
        }
        if (groupSize < 4)  // an incomplete last group gives nothing
            break;
        // "QUI=" gives 16, 20, 8, 0: the first byte is 64 | 1 = 65 ("A"), the second 64 | 2 = 66
        // ("B"), and the third is dropped.
        bytes += char((v[0] << 2) | (v[1] >> 4));
        if (text.at(at + 2) != QLatin1Char('='))
            bytes += char(((v[1] & 0x0F) << 4) | (v[2] >> 2));
        if (text.at(at + 3) != QLatin1Char('='))
            bytes += char(((v[2] & 0x03) << 6) | v[3]);
    }
    // Decoded only once all groups are joined, because a double-byte character can straddle two
    // three-byte groups.
    const std::optional<QString> decoded = Cp949::decode(bytes);
    if (!decoded)
        return fail("DecodeStr");
    return *decoded;
}
