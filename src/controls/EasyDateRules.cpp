/*
 * Computes periods from a button index and a date, without keeping any state. Shortcut and Shift
 * first reject a bad index or date, then build both ends, and pass the result through checked, so
 * a caller gets either two dates a field can hold or nothing. The helpers between them rely on
 * that first guard and do not repeat it.
 */
#include "controls/EasyDateRules.h"

#include "controls/DateText.h"

namespace EasyDateRules {

namespace {

// Month `month` of `year`, where a month below 1 or above 12 carries into another year.
QDate firstOfMonth(int year, int month)
{
    const QDate january(year, 1, 1);
    // Counting from January lets addMonths do the carrying: for 2024, month 0 is December 2023 and
    // month -1 is November 2023.
    return january.isValid() ? january.addMonths(month - 1) : QDate();
}

QDate lastOfMonth(int year, int month)
{
    const QDate first = firstOfMonth(year, month);
    // Stepping back from the first of the next month gives the right length for each month, leap
    // Februaries included.
    return first.isValid() ? first.addMonths(1).addDays(-1) : QDate();
}

std::optional<Period> checked(const Period& period)
{
    if (!DateText::InRange(period.from) || !DateText::InRange(period.to))
        return std::nullopt;
    return period;
}

Period sameDay(const QDate& day)
{
    return {day, day};
}

Period wholeYear(int year)
{
    return {QDate(year, 1, 1), QDate(year, 12, 31)};
}

Period months(int year, int firstMonth, int lastMonth)
{
    return {firstOfMonth(year, firstMonth), lastOfMonth(year, lastMonth)};
}

Period shortcutPeriod(int index, const QDate& today)
{
    const int y = today.year();
    const int m = today.month();
    // The Sunday that begins this week (QDate counts Monday 1 .. Sunday 7).
    const QDate sunday = today.addDays(-(today.dayOfWeek() % 7));
    switch (index) {
    case 0: return sameDay(today.addDays(-2));
    case 1: return sameDay(today.addDays(-1));
    case 2: return sameDay(today);
    case 3: return sameDay(today.addDays(1));
    // On Wednesday 2024-05-15 `sunday` is 12 May, so this gives 28 April to 4 May.
    case 4: return {sunday.addDays(-14), sunday.addDays(-8)};
    case 5: return {sunday.addDays(-7), sunday.addDays(-1)};
    case 6: return {sunday, sunday.addDays(6)};
    case 7: return {sunday.addDays(7), sunday.addDays(13)};
    case 8: return months(y, m - 2, m - 2);
    case 9: return months(y, m - 1, m - 1);
    case 10: return months(y, m, m);
    case 11: return months(y, m + 1, m + 1);
    case 12: return wholeYear(y - 2);
    case 13: return wholeYear(y - 1);
    case 14: return wholeYear(y);
    case 15: return wholeYear(y + 1);
    case 16: return months(y, 1, 3);
    case 17: return months(y, 4, 6);
    case 18: return months(y, 7, 9);
    case 19: return months(y, 10, 12);
    case 20: return months(y, 1, 6);
    case 21: return months(y, 7, 12);
    }
    // 22..26: the last N days, counted in days, up to today.
    static constexpr int kRecentDays[] = {30, 60, 90, 180, 365};
    // Shortcut has bounded the index, so index - 22 stays within 0..4. On 2024-05-31 index 22
    // gives 1 May to 31 May, 31 days with both ends counted.
    return {today.addDays(-kRecentDays[index - 22]), today};
}

Period monthShift(const Period& p, int monthsToMove)
{
    // Each end moves from its own month, so a period spanning several months keeps its span.
    // Moving 2024-01-10..2024-01-20 by one month gives 2024-02-01..2024-02-29.
    return {firstOfMonth(p.from.year(), p.from.month() + monthsToMove), lastOfMonth(p.to.year(), p.to.month() + monthsToMove)};
}

}  // namespace

std::optional<Period> Shortcut(int index, const QDate& today)
{
    if (index < 0 || index >= kShortcutCount || !DateText::InRange(today))
        return std::nullopt;
    return checked(shortcutPeriod(index, today));
}

std::optional<Period> Shift(int index, const Period& current)
{
    if (index < 0 || index >= kShiftCount || !current.from.isValid() || !current.to.isValid())
        return std::nullopt;
    // Parity gives the direction and the half gives the unit: index 5 is one month forward.
    const int direction = index % 2 == 0 ? -1 : 1;
    switch (index / 2) {
    case 0: return checked({current.from.addDays(direction), current.to.addDays(direction)});
    case 1: return checked({current.from.addDays(7 * direction), current.to.addDays(7 * direction)});
    case 2: return checked(monthShift(current, direction));
    case 3: return checked({current.from.addYears(direction), current.to.addYears(direction)});
    case 4: return checked(monthShift(current, 3 * direction));
    default: return checked(monthShift(current, 6 * direction));
    }
}

int CurrentQuarterShortcut(const QDate& today)
{
    // May gives 16 + 4 / 3 = 17, the second quarter.
    return 16 + (today.month() - 1) / 3;
}

int CurrentHalfYearShortcut(const QDate& today)
{
    return today.month() <= 6 ? 20 : 21;
}

std::optional<double> PickerLeft(int showPosition, double boxLeft, double boxWidth, double pickerWidth)
{
    switch (showPosition) {
    case 0: return boxLeft;
    // With the box at 100 and 200 wide and a picker 300 wide, this gives 0, and centring gives 50.
    case 1: return boxLeft - (pickerWidth - boxWidth);
    case 2: return boxLeft - (pickerWidth - boxWidth) / 2;
    default: return std::nullopt;
    }
}

}  // namespace EasyDateRules
