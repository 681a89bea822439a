/*
 * Checks the reading of date texts and the arithmetic of period shortcuts and shifts through plain
 * function calls, with no window or clock: today is passed in as an argument. The long lists are
 * gtest tables, where a TEST_P body runs once per row. Dates are written as ISO text and turned
 * into QDate by one helper. The period tables require a result, so input that yields none is
 * checked in separate plain tests.
 */
#include <QDate>
#include <gtest/gtest.h>

#include "controls/DateText.h"
#include "controls/EasyDateRules.h"

namespace {

// Qt returns a null QDate for text that is not a real date instead of failing, so a mistyped
// literal shows up only through the comparison or call that uses it.
QDate d(const char* text)
{
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// ---- reading and showing date texts ----

struct ParseCase {
    // Used as the gtest name suffix, so it must be unique within its table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* text;
    const char* expected;  // "" = not a date
};

class ParseDateTest : public testing::TestWithParam<ParseCase> {};

// Formats the parsed date again, so one string comparison covers both outcomes: "2024/3/5" must
// come back as "2024-03-05", and refused text must match the empty expectation.
TEST_P(ParseDateTest, ReadsTheNotationsADateWriteAccepts)
{
    const ParseCase& c = GetParam();
    const std::optional<QDate> date = DateText::ParseDate(QString::fromUtf8(c.text));
    // Refused text gives a null QString, which Qt treats as equal to an empty one.
    EXPECT_EQ(QString::fromLatin1(c.expected), date ? DateText::FormatDate(*date) : QString());
}

// Several rows contrast with each other. 1900 divides by 100 but not by 400, so it has no 29
// February, while 2000 has one. A time is dropped from the result yet must be valid: 13:45 passes,
// 25:00 makes the whole text fail. Slashes or dots may replace the dashes, but a mix is refused.
// The year limits are 0099 refused, 0100 and 9999 accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseDateTest,
    testing::Values(ParseCase{"iso", "2024-05-01", "2024-05-01"}, ParseCase{"leapDay", "2024-02-29", "2024-02-29"},
                    ParseCase{"noLeapDay", "2023-02-29", ""}, ParseCase{"centuryNotLeap", "1900-02-29", ""},
                    ParseCase{"fourHundredLeap", "2000-02-29", "2000-02-29"},
                    ParseCase{"timeDropped", "2024-05-01 13:45:00", "2024-05-01"},
                    ParseCase{"shortTime", "2024-05-01 13:45", "2024-05-01"}, ParseCase{"badTime", "2024-05-01 25:00", ""},
                    ParseCase{"slashes", "2024/3/5", "2024-03-05"}, ParseCase{"dots", "2024.03.05", "2024-03-05"},
                    ParseCase{"mixedSeparators", "2024-3/5", ""}, ParseCase{"month13", "2024-13-01", ""},
                    ParseCase{"day0", "2024-05-00", ""}, ParseCase{"emptyMask", "____-__-__", ""},
                    ParseCase{"partial", "2024-05-__", ""}, ParseCase{"empty", "", ""}, ParseCase{"words", "yesterday", ""},
                    ParseCase{"yearBelow100", "0099-12-31", ""}, ParseCase{"firstYear", "0100-01-01", "0100-01-01"},
                    ParseCase{"lastDay", "9999-12-31", "9999-12-31"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// A stricter reading than ParseDate: the entry must be filled in completely and use dashes, so the
// slashes that ParseDate takes are refused here.
TEST(MaskedDateTest, OnlyACompleteRealEntryIsADate)
{
    EXPECT_EQ(d("2024-02-29"), DateText::MaskedDate(QStringLiteral("2024-02-29")));
    EXPECT_FALSE(DateText::MaskedDate(QStringLiteral("2024-05-__")));
    EXPECT_FALSE(DateText::MaskedDate(QStringLiteral("____-__-__")));
    EXPECT_FALSE(DateText::MaskedDate(QStringLiteral("2024-02-30")));
    EXPECT_FALSE(DateText::MaskedDate(QStringLiteral("2024/02/03")));
}

TEST(InvalidDateMessageTest, KeepsTheTenBlanksAndTheLineBreak)
{
    EXPECT_EQ(QStringLiteral("날짜의 입력형식이 잘못 되었거나,          \r\n존재하지 않는 날짜입니다."),
              DateText::InvalidDateMessage());
    EXPECT_EQ(QStringLiteral("날짜입력 확인"), DateText::InvalidDateTitle());
}

// ---- period picker shortcuts ----

struct ShortcutCase {
    const char* name;
    const char* today;
    // Button number: 0 to 3 are single days, 4 to 7 weeks, 8 to 11 months, 12 to 15 years, 16 to
    // 19 quarters, 20 and 21 half years, 22 to 26 the last 30 to 365 days.
    int index;
    const char* from;
    const char* to;
};

class ShortcutTest : public testing::TestWithParam<ShortcutCase> {};

// Quarters and half years belong to today's year, wherever today falls in it: button 16 on
// 2024-08-20 gives January to March 2024. Day counts are subtracted from today: button 22 on
// 2024-03-06 goes back 30 days, across a 29-day February, to 2024-02-05. Button 26 lands on
// 2023-03-07, not 03-06, because 2024-02-29 lies between.
TEST_P(ShortcutTest, GivesThePeriodForToday)
{
    const ShortcutCase& c = GetParam();
    const std::optional<EasyDateRules::Period> period = EasyDateRules::Shortcut(c.index, d(c.today));
    ASSERT_TRUE(period);
    EXPECT_EQ(d(c.from), period->from);
    EXPECT_EQ(d(c.to), period->to);
}

// Today Wednesday 2024-03-06 unless the case says otherwise.
INSTANTIATE_TEST_SUITE_P(
    Table, ShortcutTest,
    testing::Values(ShortcutCase{"dayBeforeYesterday", "2024-03-06", 0, "2024-03-04", "2024-03-04"},
                    ShortcutCase{"yesterdayAcrossLeapDay", "2024-03-01", 1, "2024-02-29", "2024-02-29"},
                    ShortcutCase{"today", "2024-03-06", 2, "2024-03-06", "2024-03-06"},
                    ShortcutCase{"tomorrowAcrossYear", "2024-12-31", 3, "2025-01-01", "2025-01-01"},
                    ShortcutCase{"weekBeforeLast", "2024-03-06", 4, "2024-02-18", "2024-02-24"},
                    ShortcutCase{"lastWeek", "2024-03-06", 5, "2024-02-25", "2024-03-02"},
                    ShortcutCase{"thisWeek", "2024-03-06", 6, "2024-03-03", "2024-03-09"},
                    ShortcutCase{"nextWeek", "2024-03-06", 7, "2024-03-10", "2024-03-16"},
                    // A week begins on Sunday: on a Sunday this week starts today, on a Saturday it ends today.
                    ShortcutCase{"thisWeekOnSunday", "2024-03-10", 6, "2024-03-10", "2024-03-16"},
                    ShortcutCase{"thisWeekOnSaturday", "2024-03-09", 6, "2024-03-03", "2024-03-09"},
                    ShortcutCase{"lastWeekOnSunday", "2024-03-10", 5, "2024-03-03", "2024-03-09"},
                    ShortcutCase{"monthBeforeLastAcrossYear", "2024-02-10", 8, "2023-12-01", "2023-12-31"},
                    ShortcutCase{"monthBeforeLastInJanuary", "2024-01-15", 8, "2023-11-01", "2023-11-30"},
                    ShortcutCase{"lastMonthInJanuary", "2024-01-15", 9, "2023-12-01", "2023-12-31"},
                    ShortcutCase{"thisMonthLeapFebruary", "2024-02-10", 10, "2024-02-01", "2024-02-29"},
                    ShortcutCase{"thisMonthFebruary", "2023-02-10", 10, "2023-02-01", "2023-02-28"},
                    ShortcutCase{"nextMonthInDecember", "2024-12-05", 11, "2025-01-01", "2025-01-31"},
                    ShortcutCase{"yearBeforeLast", "2024-03-06", 12, "2022-01-01", "2022-12-31"},
                    ShortcutCase{"lastYear", "2024-03-06", 13, "2023-01-01", "2023-12-31"},
                    ShortcutCase{"thisYear", "2024-03-06", 14, "2024-01-01", "2024-12-31"},
                    ShortcutCase{"nextYear", "2024-03-06", 15, "2025-01-01", "2025-12-31"},
                    ShortcutCase{"quarter1", "2024-08-20", 16, "2024-01-01", "2024-03-31"},
                    ShortcutCase{"quarter2", "2024-08-20", 17, "2024-04-01", "2024-06-30"},
                    ShortcutCase{"quarter3", "2024-08-20", 18, "2024-07-01", "2024-09-30"},
                    ShortcutCase{"quarter4", "2024-08-20", 19, "2024-10-01", "2024-12-31"},
                    ShortcutCase{"firstHalf", "2024-08-20", 20, "2024-01-01", "2024-06-30"},
                    ShortcutCase{"secondHalf", "2024-03-06", 21, "2024-07-01", "2024-12-31"},
                    // "최근" counts days, not calendar months or years.
                    ShortcutCase{"last30Days", "2024-03-06", 22, "2024-02-05", "2024-03-06"},
                    ShortcutCase{"last60Days", "2024-03-06", 23, "2024-01-06", "2024-03-06"},
                    ShortcutCase{"last90Days", "2024-03-06", 24, "2023-12-07", "2024-03-06"},
                    ShortcutCase{"last180Days", "2024-03-06", 25, "2023-09-08", "2024-03-06"},
                    ShortcutCase{"last365Days", "2024-03-06", 26, "2023-03-07", "2024-03-06"}),
    [](const testing::TestParamInfo<ShortcutCase>& info) { return std::string(info.param.name); });

// An index outside 0 to 26, or a date outside the years 100 to 9999, gives no period at all rather
// than one cut to fit.
TEST(ShortcutBoundsTest, RefusesUnknownButtonsAndDatesBeyondTheField)
{
    EXPECT_FALSE(EasyDateRules::Shortcut(-1, d("2024-03-06")));
    EXPECT_FALSE(EasyDateRules::Shortcut(27, d("2024-03-06")));
    EXPECT_FALSE(EasyDateRules::Shortcut(3, d("9999-12-31")));
    // Last year would be the year 99, one below the lowest year a date text may have.
    EXPECT_FALSE(EasyDateRules::Shortcut(13, d("0100-06-01")));
}

// Quarter buttons start at 16 and half-year buttons at 20, so August gives 16 + 2 = 18 and 20 + 1
// = 21. The dates 06-30 and 07-01 lie on either side of the change of half year.
TEST(CurrentButtonsTest, FollowTodaysQuarterAndHalfYear)
{
    EXPECT_EQ(18, EasyDateRules::CurrentQuarterShortcut(d("2024-08-01")));
    EXPECT_EQ(21, EasyDateRules::CurrentHalfYearShortcut(d("2024-08-01")));
    EXPECT_EQ(16, EasyDateRules::CurrentQuarterShortcut(d("2024-02-29")));
    EXPECT_EQ(20, EasyDateRules::CurrentHalfYearShortcut(d("2024-06-30")));
    EXPECT_EQ(19, EasyDateRules::CurrentQuarterShortcut(d("2024-12-31")));
    EXPECT_EQ(21, EasyDateRules::CurrentHalfYearShortcut(d("2024-07-01")));
}

// ---- period picker shifts ----

struct ShiftCase {
    const char* name;
    // Even numbers move back and odd ones forward: 0 and 1 by a day, 2 and 3 a week, 4 and 5 a
    // month, 6 and 7 a year, 8 and 9 a quarter, 10 and 11 half a year.
    int index;
    const char* from;
    const char* to;
    const char* newFrom;
    const char* newTo;
};

class ShiftTest : public testing::TestWithParam<ShiftCase> {};

// The two dates move independently, so the length can change: a month forward turns 2024-01-10 to
// 2024-05-02 into 2024-02-01 to 2024-06-30.
TEST_P(ShiftTest, MovesThePeriod)
{
    const ShiftCase& c = GetParam();
    const std::optional<EasyDateRules::Period> period = EasyDateRules::Shift(c.index, {d(c.from), d(c.to)});
    ASSERT_TRUE(period);
    EXPECT_EQ(d(c.newFrom), period->from);
    EXPECT_EQ(d(c.newTo), period->to);
}

// Quarter and half-year shifts give whole months just as month shifts do: half a year forward
// turns 2024-08-31 into 2025-02-01 and 2024-09-30 into 2025-03-31, not 03-30. Day, week and year
// shifts do not widen the period.
INSTANTIATE_TEST_SUITE_P(
    Table, ShiftTest,
    testing::Values(ShiftCase{"dayBackAcrossLeapDay", 0, "2024-03-01", "2024-03-01", "2024-02-29", "2024-02-29"},
                    ShiftCase{"dayForwardAcrossYear", 1, "2024-12-31", "2025-01-05", "2025-01-01", "2025-01-06"},
                    ShiftCase{"weekBack", 2, "2024-03-03", "2024-03-09", "2024-02-25", "2024-03-02"},
                    ShiftCase{"weekForward", 3, "2024-12-29", "2025-01-04", "2025-01-05", "2025-01-11"},
                    // Month shifts widen the period to whole months.
                    ShiftCase{"monthBackTo29February", 4, "2024-03-31", "2024-03-31", "2024-02-01", "2024-02-29"},
                    ShiftCase{"monthForward", 5, "2024-03-31", "2024-03-31", "2024-04-01", "2024-04-30"},
                    ShiftCase{"monthBackAcrossYear", 4, "2024-01-15", "2024-01-20", "2023-12-01", "2023-12-31"},
                    ShiftCase{"monthForwardAcrossYear", 5, "2024-12-10", "2024-12-10", "2025-01-01", "2025-01-31"},
                    ShiftCase{"monthDatesMoveApart", 5, "2024-01-10", "2024-05-02", "2024-02-01", "2024-06-30"},
                    ShiftCase{"yearBack", 6, "2024-03-05", "2024-12-31", "2023-03-05", "2023-12-31"},
                    ShiftCase{"yearForward", 7, "2023-01-01", "2023-12-31", "2024-01-01", "2024-12-31"},
                    // 29 February into a year without it lands on 28 February.
                    ShiftCase{"yearBackFrom29February", 6, "2024-02-29", "2024-02-29", "2023-02-28", "2023-02-28"},
                    ShiftCase{"yearForwardFrom29February", 7, "2024-02-29", "2024-03-31", "2025-02-28", "2025-03-31"},
                    ShiftCase{"quarterForward", 9, "2024-01-01", "2024-03-31", "2024-04-01", "2024-06-30"},
                    ShiftCase{"quarterBackAcrossYear", 8, "2024-01-01", "2024-03-31", "2023-10-01", "2023-12-31"},
                    ShiftCase{"halfYearBack", 10, "2024-01-01", "2024-03-31", "2023-07-01", "2023-09-30"},
                    ShiftCase{"halfYearForwardAcrossYear", 11, "2024-08-31", "2024-09-30", "2025-02-01", "2025-03-31"},
                    // The order of the two dates is never compared.
                    ShiftCase{"reversedPeriodKeepsItsOrder", 1, "2024-06-01", "2024-05-01", "2024-06-02", "2024-05-02"}),
    [](const testing::TestParamInfo<ShiftCase>& info) { return std::string(info.param.name); });

TEST(ShiftBoundsTest, GivesNothingRatherThanADateTheFieldCannotHold)
{
    EXPECT_FALSE(EasyDateRules::Shift(7, {d("9999-03-01"), d("9999-03-01")}));
    // Only the from-date leaves the range, to 0099-12-31. That is enough to lose the whole period,
    // although the to-date could have moved.
    EXPECT_FALSE(EasyDateRules::Shift(0, {d("0100-01-01"), d("2024-01-01")}));
    EXPECT_FALSE(EasyDateRules::Shift(12, {d("2024-01-01"), d("2024-01-01")}));
    EXPECT_FALSE(EasyDateRules::Shift(1, {QDate(), d("2024-01-01")}));
}

}  // namespace
