/*
 * Turns short typed dates into yyyy-MM-dd text and names weekdays. MyFormatDate sends digit-only
 * text to expandDigits and the rest to readFullDate. Both report failure as an invalid QDate, so
 * one check covers them and the text is overwritten only on success.
 */
#include "core/modDate2.h"

#include <QRegularExpression>

#include "core/Clock.h"
#include "core/DecimalDigits.h"
#include "core/modMsgBox.h"

namespace {

/// The date a text of digits stands for, by its length; an invalid QDate when it stands for none.
QDate expandDigits(const QString& digits)
{
    const QDate today = Clock::today();
    const int n = digits.toInt();
    // The length decides, not n, because toInt drops leading zeros: "040315" becomes 40315, which
    // splits into 4, 3 and 15.
    switch (digits.size()) {
    case 1:
    case 2: {
        // Only the year and month of this date are used. "31" typed on 2004-03-03 therefore asks
        // for 2004-02-31, which is invalid and refused.
        QDate month(today.year(), today.month(), 1);
        if (n >= 25 && today.day() <= 5)
            month = month.addMonths(-1);
        return QDate(month.year(), month.month(), n);
    }
    case 3:
    case 4: return QDate(today.year(), n / 100, n % 100);
    case 6: return QDate(2000 + n / 10000, n / 100 % 100, n % 100);
    case 8: return QDate(n / 10000, n / 100 % 100, n % 100);
    default: return {};
    }
}

/// A full date: year, month and day joined by "-", "/" or "." (the same separator twice).
QDate readFullDate(const QString& text)
{
    static const QRegularExpression kFullDate(QStringLiteral("^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})$"));
    const QRegularExpressionMatch m = kFullDate.match(text);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

QString notADateMessage(const QString& typed)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("[") + typed + QStringLiteral("]는 날짜형식이 아닙니다.             ") + crlf + crlf
           + QStringLiteral(" 가능한 형식은 아래와 같습니다.") + crlf + crlf + QStringLiteral("   * 2004-01-01") + crlf
           + QStringLiteral("   * 20040101") + crlf + QStringLiteral("   * 040101") + crlf + QStringLiteral("   * 0101") + crlf
           + QStringLiteral("   * 101 (※10월1일은 1001)") + crlf + QStringLiteral("   * 1 (당월의 일자지정시)");
}

}  // namespace

bool MyFormatDate(QString& dateText)
{
    const QDate date = DecimalDigits::isAllDigits(dateText) ? expandDigits(dateText) : readFullDate(dateText);
    if (date.isValid() && date.year() >= 1 && date.year() <= 9999) {
        dateText = date.toString(QStringLiteral("yyyy-MM-dd"));
        return true;
    }
    MsgInfo(notADateMessage(dateText));
    return false;
}

QString GetWeekName(const QDate& date, bool abbreviate)
{
    static const char* const kNames[7] = {"월", "화", "수", "목", "금", "토", "일"};
    if (!date.isValid())
        return QString();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, hence the minus one. An invalid date
    // gives 0, which would index before the array, so the check above must come first.
    const QString name = QString::fromUtf8(kNames[date.dayOfWeek() - 1]);
    return abbreviate ? name : name + QStringLiteral("요일");
}
