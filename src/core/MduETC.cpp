/*
 * Checks 13- and 10-digit numbers by their check digits, keeps a stored list of numbers accepted
 * regardless, and converts, cuts and rounds values. The checks and the list all strip numbers
 * through bareNumber, so dashes make no difference to a match. BizNo_Check reads the list from the
 * settings whenever it needs it, and SetBizNoAcceptedList replaces it whole as one comma-joined
 * text. The byte functions measure text through Cp949.
 */
#include "core/MduETC.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

#include "core/AppState.h"
#include "core/Cp949.h"
#include "core/DecimalDigits.h"
#include "core/SettingsStore.h"

namespace {

const QString kBizNoSection = QStringLiteral("Config");
const QString kBizNoKey = QStringLiteral("BizNoAccepted");

/// The number as the checks read it: every "-" removed, blanks trimmed at both ends.
QString bareNumber(const QString& number)
{
    QString s = number;
    s.remove(QLatin1Char('-'));
    return s.trimmed();
}

int digitAt(const QString& s, int index)
{
    // Meaningful for the characters 0 to 9 only, so callers test isAllDigits first.
    return s.at(index).unicode() - '0';
}

}  // namespace

bool IDNo_Check(const QString& number)
{
    const QString s = bareNumber(number);
    if (s.size() != 13 || !DecimalDigits::isAllDigits(s))
        return false;
    static constexpr int kWeights[12] = {2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5};
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digitAt(s, i) * kWeights[i];
    // A sum of 116 leaves 6 when divided by 11, so the last digit must be 5.
    const int check = (11 - sum % 11) % 10;  // 10 reads 0, 11 reads 1
    return digitAt(s, 12) == check;
}

bool BizNo_Check(const QString& number)
{
    const QString s = bareNumber(number);
    if (s.size() != 10)
        return false;
    if (DecimalDigits::isAllDigits(s)) {
        static constexpr int kWeights[8] = {1, 3, 7, 1, 3, 7, 1, 3};
        int sum = 0;
        for (int i = 0; i < 8; ++i)
            sum += digitAt(s, i) * kWeights[i];
        // The ninth digit adds both digits of its product with 5: a 7 makes 35 and adds 3 + 5 = 8.
        const int p = digitAt(s, 8) * 5;
        sum += p / 10 + p % 10;
        if ((sum + digitAt(s, 9)) % 10 == 0)
            return true;
    }
    // Ten characters that fail the sum, or are not all digits, still pass when listed.
    return BizNoAcceptedList().contains(s);
}

QStringList BizNoAcceptedList()
{
    const QString stored = GetSetting(g_sAppTitle, kBizNoSection, kBizNoKey, QString());
    QStringList numbers;
    for (const QString& entry : stored.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString n = bareNumber(entry);
        if (!n.isEmpty())
            numbers << n;
    }
    return numbers;
}

void SetBizNoAcceptedList(const QStringList& numbers)
{
    QStringList bare;
    for (const QString& n : numbers) {
        const QString b = bareNumber(n);
        if (!b.isEmpty())
            bare << b;
    }
    SaveSetting(g_sAppTitle, kBizNoSection, kBizNoKey, bare.join(QLatin1Char(',')));
}

QString NullToStr(const QVariant& value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    // Fifteen digits hide binary noise: 0.1 + 0.2 is written "0.3".
    case QMetaType::Float: return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default: return value.toString();
    }
}

int LenByte(const QString& text)
{
    return Cp949::byteLength(text);
}

QString CutByteStr(const QString& text, int byteCount, bool noTrailingBlank)
{
    const Cp949::Prefix p = Cp949::prefix(text, byteCount);
    QString result = text.left(p.units);
    // The blank fills the byte left by a split double-byte character: "가나" cut to 3 bytes gives
    // "가" and a blank.
    if (p.splitCharacter && !noTrailingBlank)
        result += QLatin1Char(' ');
    return result;
}

int SplitByteStr(const QString& text, int byteCount, QStringList& lines)
{
    lines.clear();
    QString rest = text;
    while (!rest.isEmpty()) {
        qsizetype taken = Cp949::prefix(rest, byteCount).units;
        // Without this the loop would never end, as nothing would be taken from rest. A surrogate
        // pair stays together.
        if (taken == 0)  // a count too small for the next character: take that character alone
            taken = rest.at(0).isHighSurrogate() && rest.size() > 1 && rest.at(1).isLowSurrogate() ? 2 : 1;
        lines << rest.left(taken);
        rest = rest.mid(taken);
    }
    // Empty text gives one empty line, so the count returned is at least 1.
    if (lines.isEmpty())
        lines << QString();
    return int(lines.size());
}

bool HasSubStr(const QString& text, const QString& part)
{
    // QString::contains finds an empty part in every text, hence the separate test.
    return !part.isEmpty() && text.contains(part);
}

double RoundOff(double value, int digits)
{
    if (!std::isfinite(value))
        return value;
    // Negative digits round left of the point: 1234 with -2 gives 1200.
    const double scale = std::pow(10.0, digits);
    // The half is added away from zero because trunc cuts toward it: -2.5 with 0 digits becomes
    // -3.
    double scaled = value * scale + (value >= 0 ? 0.5 : -0.5);
    // Reading the scaled value back through 15 significant digits turns 100.99999999999999 (from 1.005)
    // into the 101 it stands for before the fraction is cut off.
    scaled = QString::number(scaled, 'g', 15).toDouble();
    return std::trunc(scaled) / scale + 0.0;  // + 0.0: no negative zero
}
