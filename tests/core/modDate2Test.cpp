/*
 * Checks how typed text is turned into a yyyy-MM-dd date in place, how text that is no date is
 * refused, and which Korean weekday names a date gets. Short forms take their missing month and
 * year from the program's clock, so a test sets that clock before it calls MyFormatDate. The
 * outcome comes back in three places: the returned bool, the QString passed in, and the boxes
 * recorded by the scripted message service. Records pile up across calls, so a test that counts
 * them clears them first.
 */
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/modDate2.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

class MyFormatDateTest : public testing::Test {
protected:
    TestProgramFolder folder;

    // The hour is held at nine, so that the cases differ by their day alone.
    static void setToday(int y, int m, int d) { Clock::setNow(QDateTime(QDate(y, m, d), QTime(9, 0))); }
};

TEST_F(MyFormatDateTest, ShortFormsExpandAgainstToday)
{
    // The number of digits picks the reading. Three digits are one for the month and two for the
    // day, so "101" is January 1st, while October 1st needs the four digits "1001".
    struct Case {
        QDate today;
        const char* typed;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {{2004, 3, 15}, "7", "2004-03-07"},
        {{2004, 3, 3}, "3", "2004-03-03"},
        {{2004, 3, 3}, "28", "2004-02-28"},    // 25 or more on the 1st-5th: previous month
        {{2004, 3, 5}, "25", "2004-02-25"},
        {{2004, 3, 6}, "28", "2004-03-28"},    // after the 5th: this month
        {{2004, 3, 3}, "24", "2004-03-24"},
        {{2004, 1, 3}, "28", "2003-12-28"},    // January goes back to last December
        {{2004, 3, 3}, "29", "2004-02-29"},    // leap year
        {{2004, 3, 15}, "101", "2004-01-01"},
        {{2004, 3, 15}, "1001", "2004-10-01"},
        {{2004, 3, 15}, "0101", "2004-01-01"},
        {{2004, 3, 15}, "1231", "2004-12-31"},
        {{2010, 6, 1}, "040101", "2004-01-01"},
        {{2010, 6, 1}, "991231", "2099-12-31"},  // six digits are always of the 2000s
        {{2010, 6, 1}, "20040101", "2004-01-01"},
        {{2010, 6, 1}, "2004-01-01", "2004-01-01"},
        {{2010, 6, 1}, "2004-1-5", "2004-01-05"},
        {{2010, 6, 1}, "2004/02/29", "2004-02-29"},
        {{2010, 6, 1}, "2004.12.31", "2004-12-31"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " on " + c.today.toString(Qt::ISODate).toStdString());
        Clock::setNow(QDateTime(c.today, QTime(9, 0)));
        QString text = QString::fromUtf8(c.typed);
        EXPECT_TRUE(MyFormatDate(text));
        EXPECT_EQ(QString::fromUtf8(c.expected), text);
    }
    // Checked once after the loop: no accepted form may have shown a box, in any of the cases.
    EXPECT_TRUE(testMessages().records().empty());
}

// A short form is completed first and checked as a date after. On 2004-03-03 the text "30" goes
// back to February, which has 29 days in 2004, and is refused rather than carried over to March.
TEST_F(MyFormatDateTest, ImpossibleDatesKeepTheTextAndExplain)
{
    // clang-format off
    const char* const cases[] = {
        "30",          // 2004-02-30
        "0",           // day 0
        "1301",        // month 13
        "0230",
        "040230",
        "20030229",    // no leap year
        "12345",       // no short form of five digits
        "",
        "abc",
        "2004-13-01",
        "2004-01/01",  // mixed separators
        "04-01-01",
    };
    // clang-format on
    for (const char* typed : cases) {
        SCOPED_TRACE(typed);
        setToday(2004, 3, 3);
        // Without this the boxes of earlier cases would add up and the count of one below would
        // fail from the second case on.
        testMessages().clear();
        QString text = QString::fromUtf8(typed);
        EXPECT_FALSE(MyFormatDate(text));
        EXPECT_EQ(QString::fromUtf8(typed), text);
        ASSERT_EQ(1u, testMessages().records().size());
        // The box quotes the text as it was typed, which for empty input leaves a bare pair of
        // brackets.
        EXPECT_TRUE(
            testMessages().lastBox().text.startsWith(QStringLiteral("[") + QString::fromUtf8(typed) + QStringLiteral("]는")));
    }
}

TEST_F(MyFormatDateTest, MessageTextTitleAndIcon)
{
    setToday(2004, 3, 3);
    QString text;
    ASSERT_FALSE(MyFormatDate(text));
    const auto box = testMessages().lastBox();
    // The run of blanks after the first sentence and the CR LF line ends belong to the compared
    // text.
    const QString expected = QStringLiteral("[]는 날짜형식이 아닙니다.             \r\n\r\n"
                                            " 가능한 형식은 아래와 같습니다.\r\n\r\n"
                                            "   * 2004-01-01\r\n   * 20040101\r\n   * 040101\r\n   * 0101\r\n"
                                            "   * 101 (※10월1일은 1001)\r\n   * 1 (당월의 일자지정시)");
    EXPECT_EQ(expected, box.text);
    EXPECT_EQ(g_sAppTitle, box.title);
    EXPECT_EQ(MsgIcon::Information, box.icon);
    EXPECT_EQ(MsgButtons::Ok, box.buttons);
}

TEST(GetWeekNameTest, KoreanNamesWhateverTheLocale)
{
    // 2004-03-01 was a Monday.
    const char* const full[] = {"월요일", "화요일", "수요일", "목요일", "금요일", "토요일", "일요일"};
    const char* const abbreviated[] = {"월", "화", "수", "목", "금", "토", "일"};
    // Counting on from a Monday keeps the day in step with the index of both arrays, so i = 6 is
    // Sunday, 2004-03-07.
    for (int i = 0; i < 7; ++i) {
        const QDate day = QDate(2004, 3, 1).addDays(i);
        EXPECT_EQ(QString::fromUtf8(full[i]), GetWeekName(day, false));
        EXPECT_EQ(QString::fromUtf8(abbreviated[i]), GetWeekName(day, true));
    }
    // A null date has no weekday and gives an empty name.
    EXPECT_EQ(QString(), GetWeekName(QDate(), true));
}

}  // namespace
