/*
 * Builds the zero-padded year and month texts for the report filters and looks a text up in such a
 * list by exact comparison.
 */
#include "reports/rules/ReportPeriod.h"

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
    // Reached when nothing matched: in the month list "5" differs from "05", so the result is 11,
    // the index of "12".
    return int(items.size()) - 1;
}

}  // namespace ReportPeriod
