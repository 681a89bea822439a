/*
 * Checks the conversion between Gregorian and lunar dates over the range 1841 to 2043, in both
 * directions, by comparing the date texts it returns. Tables of known pairs pin single dates and
 * the edges of the range, and a walk over each Gregorian day of the range then proves that the
 * lunar dates run on without a gap and convert back. The walk also collects the leap months it
 * meets, so their number, lengths and places can be checked afterwards. The remaining tests cover
 * the text layouts, the layout property used when a call names none, input that must give no
 * result, and the Gregorian leap year rule.
 */
#include <QDate>
#include <QString>
#include <climits>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include "controls/Convlunar.h"

namespace {

// Prints an optional result readably in failure messages.
std::string show(const std::optional<QString>& text)
{
    return text ? text->toStdString() : std::string("<no result>");
}

enum class Way { ToLunar, ToSolar };

// The numbers are a date in the calendar converted from, and the expected text is the date in the
// other one. The expected text is null in the table of calls without a result, which never reads
// it.
struct ConversionCase {
    const char* name;
    Way way;
    int yy, mm, dd;
    const char* expected;  // layout 1
};

// Layout 1 is passed explicitly, so the expected texts do not depend on the converter's layout
// property.
std::optional<QString> convert(const Convlunar& conv, const ConversionCase& c)
{
    return c.way == Way::ToLunar ? conv.Sol2Lun(c.yy, c.mm, c.dd, 1) : conv.Lun2Sol(c.yy, c.mm, c.dd, 1);
}

TEST(ConvlunarTest, KnownConversions)
{
    // Days beyond a month's end are part of the contract: 2024-01-41 is ten days past 31 January,
    // so 10 February, the lunar new year. Since the text has no leap mark, 2023-02-20 and
    // 2023-03-22 both give 2023-02-01; the way back from such a text finds the regular month.
    const ConversionCase cases[] = {
        {"lunar new year 2024", Way::ToLunar, 2024, 2, 10, "2024-01-01"},
        {"lunar new year 2024 back", Way::ToSolar, 2024, 1, 1, "2024-02-10"},
        {"first day of the table", Way::ToLunar, 1841, 1, 23, "1841-01-01"},
        {"first day of the table back", Way::ToSolar, 1841, 1, 1, "1841-01-23"},
        {"leap second month 2023 has no leap mark", Way::ToLunar, 2023, 3, 22, "2023-02-01"},
        {"third month 2023 after the leap month", Way::ToLunar, 2023, 4, 20, "2023-03-01"},
        {"last regular day of the second month 2023", Way::ToLunar, 2023, 3, 21, "2023-02-30"},
        {"first day of the 1841 leap month", Way::ToLunar, 1841, 4, 21, "1841-03-01"},
        {"29th day of the 30-day leap month 1841", Way::ToLunar, 1841, 5, 19, "1841-03-29"},
        {"30th day of the 30-day leap month 1841", Way::ToLunar, 1841, 5, 20, "1841-03-30"},
        {"fourth month 1841 after the leap month", Way::ToLunar, 1841, 5, 21, "1841-04-01"},
        // The month before the asked one counts with its leap month.
        {"third month 2023 counts the leap month", Way::ToSolar, 2023, 3, 1, "2023-04-20"},
        {"result in the year after the last lunar year", Way::ToSolar, 2043, 12, 29, "2044-01-28"},
        {"an earlier year is read as 1841", Way::ToLunar, 1800, 3, 1, "1841-02-09"},
        // A day beyond a month's length counts on: 1841's third month has 29 days, then the leap month.
        {"day beyond the month counts into the leap month", Way::ToSolar, 1841, 3, 30, "1841-04-21"},
        {"solar day beyond the month counts on", Way::ToLunar, 2024, 1, 41, "2024-01-01"},
        {"last solar day the table accepts", Way::ToLunar, 2043, 12, 31, "2043-12-01"},
        {"last day of the last lunar year", Way::ToSolar, 2043, 12, 30, "2044-01-29"},
        // Public holidays on lunar dates.
        {"chuseok 2023", Way::ToSolar, 2023, 8, 15, "2023-09-29"},
        {"chuseok 2024", Way::ToSolar, 2024, 8, 15, "2024-09-17"},
        {"buddha's birthday 2024", Way::ToLunar, 2024, 5, 15, "2024-04-08"},
    };
    const Convlunar conv;
    for (const ConversionCase& c : cases)
        EXPECT_EQ(std::optional<QString>(QString::fromLatin1(c.expected)), convert(conv, c)) << c.name;
}

TEST(ConvlunarTest, LunarNewYearDates)
{
    // These calls name no layout, so they also rely on a fresh converter writing year-month-day
    // with padded numbers.
    const QDate newYears[] = {QDate(1900, 1, 31), QDate(1985, 2, 20), QDate(2000, 2, 5),
                              QDate(2020, 1, 25), QDate(2023, 1, 22), QDate(2025, 1, 29)};
    const Convlunar conv;
    for (const QDate& day : newYears) {
        const QString solar = day.toString(QStringLiteral("yyyy-MM-dd"));
        EXPECT_EQ(std::optional<QString>(QString::number(day.year()) + QStringLiteral("-01-01")),
                  conv.Sol2Lun(day.year(), day.month(), day.day()))
            << solar.toStdString();
        EXPECT_EQ(std::optional<QString>(solar), conv.Lun2Sol(day.year(), 1, 1)) << solar.toStdString();
        // The day before still belongs to the twelfth month of the lunar year before.
        const QDate eve = day.addDays(-1);
        // Only year and month are compared, because the twelfth month may end on its 29th or its
        // 30th day.
        const auto lunarEve = conv.Sol2Lun(eve.year(), eve.month(), eve.day());
        ASSERT_TRUE(lunarEve) << solar.toStdString();
        EXPECT_TRUE(lunarEve->startsWith(QString::number(day.year() - 1) + QStringLiteral("-12-"))) << show(lunarEve);
    }
}

// Year 0 stands for no date yet, which lets the walk skip the comparison on its first day.
struct Lunar {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Cuts at fixed positions, so it needs layout 8, where month and day always have two digits:
// 20240305 gives 2024, 3 and 5.
Lunar parseCompact(const QString& yyyymmdd)
{
    return {yyyymmdd.left(4).toInt(), yyyymmdd.mid(4, 2).toInt(), yyyymmdd.mid(6, 2).toInt()};
}

// Walks every Gregorian day from the first lunar day to 31 December 2043. The lunar dates must run on
// day by day through months of 29 or 30 days; a month whose number repeats is a leap month (the text
// carries no leap mark). Every day outside a leap month must convert back to the same Gregorian day.
TEST(ConvlunarTest, EveryDayOfTheRangeRunsOnAndConvertsBack)
{
    const Convlunar conv;
    // The number is that of the regular month it repeats. The length stays 0 until the following
    // month begins, so a leap month left open at the end of the walk would fail the length check.
    struct LeapMonth {
        int year, month, days;
    };
    std::vector<LeapMonth> leapMonths;
    Lunar previous;
    bool inLeapMonth = false;
    int monthDays = 0;
    int checkedDays = 0;
    const QDate last(2043, 12, 31);
    for (QDate day(1841, 1, 23); day <= last; day = day.addDays(1)) {
        const auto text = conv.Sol2Lun(day.year(), day.month(), day.day(), 8);
        ASSERT_TRUE(text) << day.toString(Qt::ISODate).toStdString();
        const Lunar lunar = parseCompact(*text);
        if (previous.year != 0) {
            const bool nextDay = lunar.year == previous.year && lunar.month == previous.month && lunar.day == previous.day + 1;
            // A new month is accepted after a 29th or a 30th day; after a 29th, a 30th is equally
            // valid and counts as the next day above.
            const bool newMonth = lunar.day == 1 && (previous.day == 29 || previous.day == 30);
            ASSERT_TRUE(nextDay || newMonth) << day.toString(Qt::ISODate).toStdString() << " gave " << text->toStdString();
            if (newMonth) {
                // The month that just ended is closed first, while the flag and the day count
                // still describe it; both are set for the new month further down.
                if (inLeapMonth)
                    leapMonths.back().days = monthDays;
                // Back to day 1 under the same number means a leap month: 21 March 2023 gives
                // 2023-02-30 and 22 March gives 2023-02-01.
                const bool sameNumber = lunar.year == previous.year && lunar.month == previous.month;
                const bool followingMonth = (lunar.year == previous.year && lunar.month == previous.month + 1)
                                            || (lunar.year == previous.year + 1 && lunar.month == 1 && previous.month == 12);
                ASSERT_TRUE(sameNumber || followingMonth) << day.toString(Qt::ISODate).toStdString();
                inLeapMonth = sameNumber;
                if (inLeapMonth)
                    leapMonths.push_back({lunar.year, lunar.month, 0});
                monthDays = 0;
            }
        }
        // Counted after the month change is handled, so the first day of a month makes the count
        // 1.
        ++monthDays;
        previous = lunar;
        // A leap month's text reads like the regular month's and would convert back to the wrong
        // day: 21 April 1841 gives 1841-03-01, which converts back to 23 March.
        if (inLeapMonth)
            continue;
        const auto back = conv.Lun2Sol(lunar.year, lunar.month, lunar.day, 1);
        ASSERT_EQ(std::optional<QString>(day.toString(QStringLiteral("yyyy-MM-dd"))), back) << text->toStdString();
        ++checkedDays;
    }

    // The table holds 75 leap months, each of 29 or 30 days, all of them within the walked range.
    ASSERT_EQ(75u, leapMonths.size());
    int leapDays = 0;
    for (const LeapMonth& leap : leapMonths) {
        EXPECT_TRUE(leap.days == 29 || leap.days == 30) << leap.year << "-" << leap.month;
        leapDays += leap.days;
    }
    // Both ends of the walk count, hence the added 1. Without the leap days this is the number of
    // days converted back, so none was skipped by mistake.
    EXPECT_EQ(QDate(1841, 1, 23).daysTo(last) + 1 - leapDays, checkedDays);

    // A year without a leap month answers month 0 and 0 days.
    const auto leapAfter = [&leapMonths](int year) {
        for (const LeapMonth& leap : leapMonths)
            if (leap.year == year)
                return leap;
        return LeapMonth{year, 0, 0};
    };
    EXPECT_EQ(3, leapAfter(1841).month);
    EXPECT_EQ(30, leapAfter(1841).days);
    EXPECT_EQ(3, leapAfter(2012).month);
    EXPECT_EQ(30, leapAfter(2012).days);
    EXPECT_EQ(2, leapAfter(2023).month);
    EXPECT_EQ(29, leapAfter(2023).days);
    EXPECT_EQ(7, leapAfter(2033).month);
    EXPECT_EQ(0, leapAfter(2043).month);
}

TEST(ConvlunarTest, Layouts)
{
    // Each layout is a single power of two from 1 to 4096; from 16 to 64 and from 1024 on, month
    // and day are not padded. The other values tried, such as 0, 8192 or the sum 3, give the text
    // of layout 1.
    struct Case {
        int layout;
        const char* expected;
    };
    // Lunar 2024-01-25 is Gregorian 5 March 2024.
    const Case cases[] = {
        {1, "2024-03-05"},  {2, "2024/03/05"},    {4, "2024.03.05"},     {8, "20240305"},     {16, "2024-3-5"},
        {32, "2024/3/5"},   {64, "2024.3.5"},     {128, "05-03-2024"},   {256, "05/03/2024"}, {512, "05.03.2024"},
        {1024, "5-3-2024"}, {2048, "5/3/2024"},   {4096, "5.3.2024"},    {0, "2024-03-05"},   {3, "2024-03-05"},
        {-1, "2024-03-05"}, {8192, "2024-03-05"}, {1 | 2, "2024-03-05"},
    };
    const Convlunar conv;
    for (const Case& c : cases)
        EXPECT_EQ(std::optional<QString>(QString::fromLatin1(c.expected)), conv.Lun2Sol(2024, 1, 25, c.layout)) << c.layout;

    // Two-digit values are never cut or padded further; the lunar side uses the same layouts.
    EXPECT_EQ(std::optional<QString>(QStringLiteral("2024-12-29")), conv.Sol2Lun(2025, 1, 28, 16));
    EXPECT_EQ(std::optional<QString>(QStringLiteral("29.12.2024")), conv.Sol2Lun(2025, 1, 28, 4096));
    EXPECT_EQ(std::optional<QString>(QStringLiteral("01/01/2024")), conv.Sol2Lun(2024, 2, 10, 256));
}

TEST(ConvlunarTest, LayoutZeroUsesOutputFormat)
{
    Convlunar conv;
    EXPECT_EQ(1, conv.OutputFormat());
    EXPECT_EQ(std::optional<QString>(QStringLiteral("2024-01-01")), conv.Sol2Lun(2024, 2, 10));

    conv.setOutputFormat(512);
    EXPECT_EQ(512, conv.OutputFormat());
    EXPECT_EQ(std::optional<QString>(QStringLiteral("01.01.2024")), conv.Sol2Lun(2024, 2, 10, 0));
    EXPECT_EQ(std::optional<QString>(QStringLiteral("10.02.2024")), conv.Lun2Sol(2024, 1, 1));
    // A layout given in the call wins over the property.
    EXPECT_EQ(std::optional<QString>(QStringLiteral("2024/2/10")), conv.Lun2Sol(2024, 1, 1, 32));

    // 7 is no single layout. As the property it leaves the call with the text of layout 1.
    conv.setOutputFormat(7);
    EXPECT_EQ(std::optional<QString>(QStringLiteral("2024-02-10")), conv.Lun2Sol(2024, 1, 1));
}

// Outside the table there is no lunar date to give: every such call answers no result, never a
// made-up date or a read beyond the table.
TEST(ConvlunarTest, OutsideTheTableGivesNoResult)
{
    // The two directions treat early years differently: a Gregorian year before 1841 is read as
    // 1841, so 1700-01-01 fails only for lying before 23 January, while lunar year 1840 is refused
    // outright. The day 31 + 30 in December 2043 is 30 January 2044, one day after the last lunar
    // day.
    const ConversionCase cases[] = {
        {"solar year after 2043", Way::ToLunar, 2044, 1, 1, nullptr},
        {"far solar year", Way::ToLunar, 30000, 6, 1, nullptr},
        {"solar month 13", Way::ToLunar, 2024, 13, 1, nullptr},
        {"solar month 14", Way::ToLunar, 2024, 14, 1, nullptr},
        {"solar month 0", Way::ToLunar, 2024, 0, 1, nullptr},
        {"solar day 0", Way::ToLunar, 2024, 3, 0, nullptr},
        {"solar day before the first lunar day", Way::ToLunar, 1841, 1, 22, nullptr},
        {"early year read as 1841 before the first lunar day", Way::ToLunar, 1700, 1, 1, nullptr},
        {"smallest year", Way::ToLunar, INT_MIN, 1, 1, nullptr},
        {"solar day counted past the last lunar day", Way::ToLunar, 2043, 12, 31 + 30, nullptr},
        {"huge solar day", Way::ToLunar, 2024, 1, INT_MAX, nullptr},
        {"lunar year before 1841", Way::ToSolar, 1840, 12, 1, nullptr},
        {"lunar year after 2043", Way::ToSolar, 2044, 1, 1, nullptr},
        {"lunar month 13", Way::ToSolar, 2024, 13, 1, nullptr},
        {"lunar month 0", Way::ToSolar, 2024, 0, 1, nullptr},
        {"lunar day 0", Way::ToSolar, 2024, 1, 0, nullptr},
        {"negative lunar day", Way::ToSolar, 2024, 1, -5, nullptr},
    };
    const Convlunar conv;
    for (const ConversionCase& c : cases)
        EXPECT_EQ(std::nullopt, convert(conv, c)) << c.name << " gave " << show(convert(conv, c));
}

TEST(ConvlunarTest, IsYoon)
{
    struct Case {
        int year;
        bool leap;
    };
    // Century years are leap years only when divisible by 400, so 1900 and 2100 are not, while
    // 1600 and 2000 are. The years 1600 and 2100 also show that the rule is not bound to the range
    // of the conversions.
    const Case cases[] = {{1900, false}, {2000, true}, {2023, false}, {2024, true},
                          {1841, false}, {1844, true}, {2100, false}, {1600, true}};
    for (const Case& c : cases)
        EXPECT_EQ(c.leap, Convlunar::IsYoon(c.year)) << c.year;
}

}  // namespace
