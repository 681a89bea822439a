/*
 * Turns a header or footer string into tokens in one left-to-right pass, and builds strings that
 * the same pass can read back. The tokenizer keeps no font or alignment state; it only cuts, so
 * whoever walks the tokens applies them in order. Reading ends early at a quoted value that isn't
 * closed in time, and the tokens found before it are still returned. Escaping and font definitions
 * are the writing side and must stay in step with what the tokenizer accepts.
 */
#include "grid/print/HeaderFooterCode.h"

namespace HeaderFooterCode {

namespace {

// Compared with >=, so the longest value accepted is 99 characters.
constexpr int kQuotedLimit = 100;

// The value between the double quotes of /fn"..." or /fz"...": from the character after the opening
// quote up to the next quote. Returns the index after the closing quote, or -1 when none comes in time.
qsizetype readQuoted(const QString& code, qsizetype valueStart, QString& value)
{
    const qsizetype close = code.indexOf(QLatin1Char('"'), valueStart);
    if (close < 0 || close - valueStart >= kQuotedLimit)
        return -1;
    value = code.mid(valueStart, close - valueStart);
    return close + 1;
}

// Unknown here only means that the letter is not one of the four switches; the caller then tries
// "/fs" and after that "/fd".
Kind switchKind(QChar c)
{
    switch (c.unicode()) {
    case 'b': return Kind::Bold;
    case 'i': return Kind::Italic;
    case 'u': return Kind::Underline;
    case 'k': return Kind::Strike;
    default: return Kind::Unknown;
    }
}

}  // namespace

// Every branch moves i forward, which is what ends the loop. For example, /l/fb1Total gives Left,
// Bold with arg '1', then Text "Total" with atEnd set. Codes are case-sensitive, so "/N" becomes
// Unknown.
Tokens tokenize(const QString& code)
{
    Tokens out;
    auto& t = out.tokens;
    const qsizetype n = code.size();
    qsizetype i = 0;
    while (i < n) {
        if (code.at(i) != QLatin1Char('/')) {
            const qsizetype next = code.indexOf(QLatin1Char('/'), i);
            // Without a further "/", the length -1 makes mid take the rest of the string.
            Token text{Kind::Text, code.mid(i, next < 0 ? -1 : next - i), {}, next < 0};
            t.push_back(text);
            if (next < 0)
                break;
            i = next;
            continue;
        }
        if (i + 1 >= n)
            break;
        const QChar c = code.at(i + 1);
        switch (c.unicode()) {
        case 'n':
            t.push_back({Kind::NewLine, {}, {}, false});
            i += 2;
            break;
        case 'l':
            t.push_back({Kind::Left, {}, {}, false});
            i += 2;
            break;
        case 'c':
            t.push_back({Kind::Center, {}, {}, false});
            i += 2;
            break;
        case 'r':
            t.push_back({Kind::Right, {}, {}, false});
            i += 2;
            break;
        case '/':
            t.push_back({Kind::Slash, {}, {}, false});
            i += 2;
            break;
        case 'p':
            // "/pc" is tested before "/p", so a page number directly followed by the letter c
            // can't be written: it reads as the page count.
            if (i + 2 < n && code.at(i + 2) == QLatin1Char('c')) {
                t.push_back({Kind::PageCount, {}, {}, false});
                i += 3;
            } else {
                t.push_back({Kind::PageNumber, {}, {}, false});
                i += 2;
            }
            break;
        case 'f': {
            if (i + 2 >= n)
                return out;
            const QChar d = code.at(i + 2);
            // A string ending right after "/fb" or "/fs" gives a null arg, which switchOn counts
            // as on. The step of 4 then passes the end and the loop stops.
            const QChar arg = i + 3 < n ? code.at(i + 3) : QChar();
            if (d == QLatin1Char('n') || d == QLatin1Char('z')) {
                QString value;
                // The value starts at i + 4, after "/", "f", the letter and the opening quote.
                const qsizetype after = readQuoted(code, i + 4, value);
                if (after < 0) {
                    out.stop = d == QLatin1Char('n') ? Stop::FontName : Stop::FontSize;
                    return out;
                }
                t.push_back({d == QLatin1Char('n') ? Kind::FontName : Kind::FontSize, value, {}, false});
                i = after;
            } else if (switchKind(d) != Kind::Unknown) {
                t.push_back({switchKind(d), {}, arg, false});
                i += 4;
            } else if (d == QLatin1Char('s')) {
                t.push_back({Kind::StoreFont, {}, arg, false});
                i += 4;
            } else {
                // Any other character after "/f" lands here, digit or not, so the reader of the
                // tokens has to check arg.
                t.push_back({Kind::UseFont, {}, d, false});
                i += 3;
            }
            break;
        }
        default:
            t.push_back({Kind::Unknown, {}, c, false});
            i += 2;
            break;
        }
    }
    return out;
}

std::optional<double> fontSize(const QString& text)
{
    bool ok = false;
    const double size = text.trimmed().toDouble(&ok);
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!ok || !(size > 0 && size <= kMaxFontSize))
        return std::nullopt;
    return size;
}

QString escapeText(const QString& text)
{
    QString out = text;
    // "A/B" becomes "A//B", which tokenizes to Text, Slash, Text.
    out.replace(QLatin1Char('/'), QStringLiteral("//"));
    return out;
}

// For 1, Arial, 10 and bold the result is /fn"Arial"/fz"10"/fb1/fu0/fs1. The tokenizer takes a
// single character after "/fs", so k must be 0 to 9. Italic and strike are not written and stay as
// the reader has them.
QString fontDefinition(int k, const QString& name, int size, bool bold)
{
    const QChar q(QLatin1Char('"'));
    return QStringLiteral("/fn") + q + name + q + QStringLiteral("/fz") + q + QString::number(size) + q
           + (bold ? QStringLiteral("/fb1") : QStringLiteral("/fb0")) + QStringLiteral("/fu0/fs") + QString::number(k);
}

}  // namespace HeaderFooterCode
