/*
 * Defines what counts as a date for the date controls and how one is written. ParseDate reads
 * loosely typed text and MaskedDate reads only a finished mask entry; each picks out the digits
 * with a regular expression and leaves the calendar and range check to dateOf. FormatDate writes
 * the form that both can read back.
 */
#include "controls/DateText.h"

#include <QRegularExpression>
#include <QTime>

#include "core/modMsgBox.h"

namespace DateText {

QDate MinDate()
{
    return QDate(100, 1, 1);
}

QDate MaxDate()
{
    return QDate(9999, 12, 31);
}

bool InRange(const QDate& date)
{
    return date.isValid() && date >= MinDate() && date <= MaxDate();
}

QString FormatDate(const QDate& date)
{
    if (!date.isValid())
        return {};
    // The zero padding keeps the full mask width that MaskedDate insists on: 4 March 812 becomes
    // "0812-03-04".
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

namespace {

std::optional<QDate> dateOf(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!InRange(date))
        return std::nullopt;
    return date;
}

bool validTime(const QString& hours, const QString& minutes, const QString& seconds)
{
    const int h = hours.toInt();
    const int m = minutes.toInt();
    const int s = seconds.isEmpty() ? 0 : seconds.toInt();
    return QTime::isValid(h, m, s);
}

}  // namespace

std::optional<QDate> ParseDate(const QString& text)
{
    // One separator throughout: 2024-3/5 is not a date.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})([-/.])(\d{1,2})\2(\d{1,2})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // Group 5 is empty when no time was given. A time that is given must be real although it is
    // dropped afterwards, so "2024-05-03 25:00" gives no date at all.
    if (match.capturedLength(5) > 0 && !validTime(match.captured(5), match.captured(6), match.captured(7)))
        return std::nullopt;
    return dateOf(match.captured(1).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
}

std::optional<QDate> MaskedDate(const QString& shown)
{
    static const QRegularExpression complete(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})$)"));
    const QRegularExpressionMatch match = complete.match(shown);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern admits 2023-02-29; dateOf is what turns it down.
    return dateOf(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

QString InvalidDateMessage()
{
    return QStringLiteral("날짜의 입력형식이 잘못 되었거나,") + QString(10, QLatin1Char(' '))
           + QStringLiteral("\r\n존재하지 않는 날짜입니다.");
}

QString InvalidDateTitle()
{
    return QStringLiteral("날짜입력 확인");
}

void ShowInvalidDateMessage()
{
    MsgInfo(InvalidDateMessage(), InvalidDateTitle());
}

}  // namespace DateText
