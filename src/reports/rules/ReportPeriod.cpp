#include "reports/rules/ReportPeriod.h"

#include <QDate>

namespace ReportPeriod {

namespace {
constexpr int kFirstYear = 1990;
constexpr int kYearsAhead = 10;
}  // namespace

QStringList yearItems(int currentYear)
{
    QStringList items;
    for (int y = kFirstYear; y <= currentYear + kYearsAhead; ++y)
        items << QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0'));
    return items;
}

QStringList monthItems()
{
    QStringList items;
    for (int m = 1; m <= 12; ++m)
        items << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    return items;
}

int selectComboIndex(const QStringList& items, const QString& text, int current)
{
    if (text.isEmpty() || items.isEmpty())
        return current;
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i) == text)
            return i;
    }
    return int(items.size()) - 1;
}

QString firstDay(int year, int month)
{
    return QDate(year, month, 1).toString(QStringLiteral("yyyy-MM-dd"));
}

QString lastDay(int year, int month)
{
    const QDate first(year, month, 1);
    return QDate(year, month, first.daysInMonth()).toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace ReportPeriod
