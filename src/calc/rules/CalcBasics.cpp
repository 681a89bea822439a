#include "calc/rules/CalcBasics.h"

#include <cstdio>

#include "db/modMDB_Func.h"

namespace Calc {

MonthWindow MonthWindow::of(int year, int month)
{
    if (month < 1 || month > 12)
        month = 12;
    MonthWindow window;
    window.year = year;
    window.month = month;
    // The calendar's days of the month; QDate knows every year (1989 as well as 2036).
    const QDate first(year, month, 1);
    const int days = first.isValid() ? first.daysInMonth() : 31;
    // Written by hand: every usage-fee statement of a report makes its month window.
    char text[32];
    const int size = std::snprintf(text, sizeof text, "%04d-%02d-01", year, month);
    window.firstDay = QString::fromLatin1(text, size);
    std::snprintf(text + size - 2, sizeof text - size + 2, "%02d", days);
    window.lastDay = QString::fromLatin1(text, size);
    return window;
}

QDate DateOf(const QString& text)
{
    // Read by hand: the calculations read two dates of every span, and a format parse costs far more.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return {};
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return {};
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    }
    return QDate(parts[0], parts[1], parts[2]);  // invalid for a day or month that does not exist
}

QString DateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<qint64> DaysInclusive(const QString& from, const QString& to)
{
    const QDate start = DateOf(from);
    const QDate end = DateOf(to);
    if (!start.isValid() || !end.isValid())
        return std::nullopt;
    return start.daysTo(end) + 1;
}

double LeadingNumber(const QString& text)
{
    // The longest leading part that reads as a number: blanks, a sign, digits, one point, an exponent.
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    qsizetype i = 0;
    if (i < trimmed.size() && (trimmed[i] == u'+' || trimmed[i] == u'-'))
        ++i;
    bool digits = false;
    while (i < trimmed.size() && trimmed[i].isDigit() && trimmed[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < trimmed.size() && trimmed[i] == u'.') {
        ++i;
        while (i < trimmed.size() && trimmed[i].isDigit() && trimmed[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    end = i;
    if (i < trimmed.size() && (trimmed[i] == u'e' || trimmed[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < trimmed.size() && (trimmed[j] == u'+' || trimmed[j] == u'-'))
            ++j;
        const qsizetype expStart = j;
        while (j < trimmed.size() && trimmed[j].isDigit() && trimmed[j].unicode() < 128)
            ++j;
        if (j > expStart)
            end = j;
    }
    bool ok = false;
    const double value = trimmed.left(end).toDouble(&ok);
    return ok ? value : 0;
}

double NumberOf(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return value.toDouble();
    default: return LeadingNumber(value.toString());
    }
}

QStringList ClassFilterNames(const QString& classFilter)
{
    if (classFilter == kAllClasses)
        return {};
    return classFilter.split(kClassSeparator);
}

void ShowCalcFailure(const AppError& failure)
{
    ShowDBQueryFailure(failure);
}

}  // namespace Calc
