/*
 * Turns number text into sign, whole and fraction digits, rounds and writes those digits through a
 * pattern, and tidies telephone numbers, times and ten-digit groups. Text passes through
 * parseNumber into a Decimal and writeNumber makes text of it again, so rounding works on
 * characters and not on a double. FormatValue joins the same path by first spelling its double as
 * plain decimal text. No function keeps changing state between calls, and FormatTime is the one
 * that can show a message.
 */
#include "core/DUTextFormat.h"

#include <QRegularExpression>
#include <cmath>
#include <optional>

#include "core/Cp949.h"
#include "core/DecimalDigits.h"
#include "core/modMsgBox.h"

namespace {

const QString kTenDigitPattern = QStringLiteral("000-000-0000");

/// A number as decimal digits: no separators, no leading zeros in the whole part (may be empty).
struct Decimal {
    bool negative = false;
    QString whole;
    // Keeps trailing zeros as typed until roundTo sets its exact length.
    QString fraction;
};

std::optional<Decimal> parseNumber(const QString& text)
{
    const QString s = text.trimmed();
    Decimal d;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        d.negative = s[i++] == QLatin1Char('-');
    bool anyDigit = false;
    // A comma needs a digit before it, but groups of three are not checked: "1,2" reads as 12.
    for (; i < s.size() && (DecimalDigits::isDigit(s[i]) || (s[i] == QLatin1Char(',') && anyDigit)); ++i) {
        if (DecimalDigits::isDigit(s[i])) {
            anyDigit = true;
            // Leading zeros are dropped, so "007" gives "7" and "0" gives an empty whole part;
            // anyDigit still records that a digit was read.
            if (!(d.whole.isEmpty() && s[i] == QLatin1Char('0')))
                d.whole += s[i];
        }
    }
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        for (++i; i < s.size() && DecimalDigits::isDigit(s[i]); ++i) {
            anyDigit = true;
            d.fraction += s[i];
        }
    }
    // The scan must have reached the end: "1e5" stops at the "e" and is refused as a whole.
    if (!anyDigit || i != s.size())
        return std::nullopt;
    return d;
}

/// Rounds to `decimals` places, half away from zero (on the magnitude's digits).
void roundTo(Decimal& d, int decimals)
{
    if (d.fraction.size() <= decimals) {
        d.fraction = d.fraction.leftJustified(decimals, QLatin1Char('0'));
        return;
    }
    const bool up = d.fraction.at(decimals) >= QLatin1Char('5');
    // Whole and kept decimals are joined so that a carry can cross the point: 9.996 to 2 places
    // makes "999", then "1000", which splits into "10" and "00". For 0.5 to 0 places the joined
    // text is empty and plusOne gives "1".
    QString digits = d.whole + d.fraction.left(decimals);
    if (up)
        digits = DecimalDigits::plusOne(digits);
    d.whole = digits.left(digits.size() - decimals);
    d.fraction = digits.right(decimals);
}

bool isZero(const Decimal& d)
{
    for (const QChar c : d.whole + d.fraction) {
        if (c != QLatin1Char('0'))
            return false;
    }
    return true;
}

QString grouped(const QString& whole)
{
    QString out;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in "1234567"
        // before the 2 (six left) and the 5 (three left).
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += whole[i];
    }
    return out;
}

QString tenDigitWhole(const QString& whole)
{
    // Padding never shortens, so w has at least ten digits and the cuts below stay in range;
    // "123456789012" becomes "12345-678-9012".
    const QString w = whole.rightJustified(10, QLatin1Char('0'));
    const qsizetype n = w.size();
    return w.left(n - 7) + QLatin1Char('-') + w.mid(n - 7, 3) + QLatin1Char('-') + w.right(4);
}

QString writeNumber(Decimal d, const QString& pattern)
{
    QString body;
    if (pattern == kTenDigitPattern) {
        roundTo(d, 0);
        body = tenDigitWhole(d.whole);
    } else {
        const qsizetype point = pattern.indexOf(QLatin1Char('.'));
        const QString wholePattern = point < 0 ? pattern : pattern.left(point);
        const int decimals = point < 0 ? 0 : int(pattern.mid(point + 1).count(QLatin1Char('0')));
        const int minWhole = int(wholePattern.count(QLatin1Char('0')));
        roundTo(d, decimals);
        QString whole = d.whole;
        while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
            whole.remove(0, 1);
        if (whole == QLatin1String("0") && minWhole == 0)
            whole.clear();
        // An empty whole part gets its zeros here: ".5" with "0.00" gives "0.50", while "#.00"
        // asks for no whole digit and gives ".50".
        whole = whole.rightJustified(minWhole, QLatin1Char('0'));
        // Grouping comes after padding, so filled-in zeros are grouped too: 5 with "0,000" gives
        // "0,005".
        body = wholePattern.contains(QLatin1Char(',')) ? grouped(whole) : whole;
        if (decimals > 0)
            body += QLatin1Char('.') + d.fraction;
    }
    // The zero test sees the rounded digits, so "-0.4" with "0" is written "0" and not "-0".
    return d.negative && !isZero(d) ? QLatin1Char('-') + body : body;
}

/// The value's 15 significant digits as plain decimal text (no exponent).
QString plainDecimal(double value)
{
    const QString e = QString::number(std::fabs(value), 'e', 14);  // d.dddddddddddddde±XX
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    const QString digits = e.left(1) + e.mid(2, ePos - 2);
    const int exponent = e.mid(ePos + 1).toInt();
    QString out;
    if (exponent >= 0) {
        // The point goes after exponent + 1 digits: 1234.5 has exponent 3 and splits after "1234".
        // Larger exponents need zeros added first, and the fraction may end up empty, which
        // parseNumber accepts.
        const QString padded = digits.leftJustified(exponent + 1, QLatin1Char('0'));
        out = padded.left(exponent + 1) + QLatin1Char('.') + padded.mid(exponent + 1);
    } else {
        // 0.00123 has exponent -3, so two zeros stand between the point and the digits.
        out = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    }
    return value < 0 ? QLatin1Char('-') + out : out;
}

QString timeMessage(const QString& text)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("[") + text + QStringLiteral("]는 시간형식이 아닙니다.(00:00~23:59)") + crlf
           + QStringLiteral("시:분 방식으로 입력하세요.") + crlf + QStringLiteral("예) 14:25 또는 1425") + crlf
           + QStringLiteral("     01:05 또는 0105");
}

}  // namespace

namespace DUTextFormat {

bool IsNumber(const QString& text)
{
    return parseNumber(text).has_value();
}

QString NumberPattern(bool thousandsSeparator, int decimals)
{
    QString pattern = thousandsSeparator ? QStringLiteral("#,##0") : QStringLiteral("0");
    // Zero or negative decimals leave the pattern without a point.
    if (decimals > 0)
        pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return pattern;
}

QString FormatNumber(const QString& text, const QString& pattern)
{
    const std::optional<Decimal> d = parseNumber(text);
    return d ? writeNumber(*d, pattern) : text;
}

QString FormatValue(double value, const QString& pattern)
{
    if (!std::isfinite(value))
        return QString();
    return FormatNumber(plainDecimal(value), pattern);
}

double LeadingValue(const QString& text)
{
    qsizetype i = 0;
    // Unlike parseNumber, this skips no blanks and takes no "+", so " 5" and "+5" both give 0.
    if (i < text.size() && text[i] == QLatin1Char('-'))
        ++i;
    while (i < text.size() && DecimalDigits::isDigit(text[i]))
        ++i;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && DecimalDigits::isDigit(text[i]))
            ++i;
    }
    bool ok = false;
    const double value = text.left(i).toDouble(&ok);
    return ok ? value + 0.0 : 0.0;  // "-", "." and "-." read as 0; + 0.0 turns -0 into 0
}

QString CutToBytes(const QString& text, int maxBytes)
{
    return Cp949::leftBytes(text, maxBytes);
}

QString FormatTelNo(const QString& text)
{
    if (text.size() <= 5)
        return text;
    QString s = text;
    if (!IsNumber(s)) {
        s.clear();
        // Inner dashes keep "031-123-4567" from reading as a number, so it is reduced to
        // "0311234567" and grouped afresh below.
        for (const QChar c : text) {
            if (DecimalDigits::isDigit(c))
                s += c;
        }
    }
    if (!IsNumber(s) || s.size() <= 4)
        return s;
    int area = 0;
    // "0505" must be tried before the general "0" rule, which would take three digits:
    // "05051234567" gives "0505-123-4567". An eight-digit number beginning with "0" but with
    // neither code gets no area code: "01234567" gives "0123-4567".
    if (s.startsWith(QLatin1String("02")))
        area = 2;
    else if (s.startsWith(QLatin1String("0505")))
        area = 4;
    else if (s.startsWith(QLatin1Char('0')) && s.size() > 8)
        area = 3;
    const qsizetype last = s.size() - 4;
    if (area == 0)
        return s.left(last) + QLatin1Char('-') + s.mid(last);
    if (last < area)  // no room for the middle group
        return s;
    return s.left(area) + QLatin1Char('-') + s.mid(area, last - area) + QLatin1Char('-') + s.mid(last);
}

QString FormatTime(const QString& sTime)
{
    QString t;
    switch (sTime.size()) {
    case 1:
    // Text that is no number comes back unchanged from FormatNumber and then fails the match
    // below.
    case 2: t = FormatNumber(sTime, QStringLiteral("00")) + QStringLiteral(":00"); break;
    case 4: t = sTime.left(2) + QLatin1Char(':') + sTime.right(2); break;
    case 5: t = sTime.at(2) == QLatin1Char(':') ? sTime : sTime.left(2) + QLatin1Char(':') + sTime.right(2); break;
    default: return QString();
    }
    static const QRegularExpression kTime(QStringLiteral("^([0-9]{2}):([0-9]{2})$"));
    const QRegularExpressionMatch m = kTime.match(t);
    if (m.hasMatch() && m.captured(1).toInt() <= 23 && m.captured(2).toInt() <= 59)
        return t;
    // The message quotes the assembled time, not the input: "2560" is shown as "25:60".
    MsgInfo(timeMessage(t));
    return QString();
}

QString TenDigitGroup(const QString& text)
{
    QString rest = text;
    // A leading minus goes too, so the number written is never negative, and text already grouped
    // comes out the same again.
    rest.remove(QLatin1Char('-'));
    return FormatNumber(rest, kTenDigitPattern);
}

}  // namespace DUTextFormat
