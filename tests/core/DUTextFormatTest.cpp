/*
 * Pins the exact texts that the DUTextFormat functions give for numbers, byte-limited text,
 * telephone numbers and times. The table-driven tests run each row through one function and name
 * the failing row in a trace. Message boxes are recorded in a list shared through testMessages():
 * functions that must stay silent are checked to leave it empty, and the failing times clear it
 * before each row so that one box can be counted. The locale test changes state of the whole
 * process and puts it back before its fatal check.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <QLocale>
#include <string>

#include "core/AppState.h"
#include "core/DUTextFormat.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

using namespace DUTextFormat;

namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

// The tables hold plain char pointers, which QStringLiteral cannot take, so their UTF-8 bytes are
// converted when the test runs.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(DUTextFormatTest, ReadingAsANumber)
{
    // One sign in front, blanks around the number, commas between whole digits, and a point with
    // digits on just one side are all accepted.
    for (const char* yes : {"1,234", "-5", "0.5", "12", ".5", "5.", "+7", "1,234,567.25", " 42 ", "007"}) {
        SCOPED_TRACE(yes);
        EXPECT_TRUE(IsNumber(u(yes)));
    }
    // Refused are a comma at the start or after the point, a blank between digits, an exponent, a
    // sign at the end, and full-width digits.
    for (const char* no : {"", " ", "-", ".", ",", "-.", "abc", "1.2.3", "1e5", "5-", "1.2,3", ",12", "--1", "1 2", "１２"}) {
        SCOPED_TRACE(no);
        EXPECT_FALSE(IsNumber(u(no)));
    }
}

TEST(DUTextFormatTest, PatternsOfTheNumberBox)
{
    struct Case {
        const char* text;
        const char* pattern;
        const char* expected;
    };
    // Rounding works on the decimal digits, with halves going away from zero: 2.5 gives 3 and -2.5
    // gives -3. "1.005" gives 1.01 although the nearest double lies just below 1.005. Digits fill
    // a pattern from the right: 1234567 in 000-000-0000 puts 4567 last, then 123, then zeros, and
    // surplus digits go in front of the first group.
    const Case cases[] = {
        {"1234567", "#,##0", "1,234,567"},
        {"1234.5", "#,##0.00", "1,234.50"},
        {"1,234.5", "#,##0.00", "1,234.50"},  // separators already in the text
        {"2.5", "0", "3"},
        {"-2.5", "0", "-3"},
        {"0.125", "0.00", "0.13"},
        {"1.005", "0.00", "1.01"},
        {"-0.001", "0.00", "0.00"},  // rounds to zero: no sign
        {"-0", "#,##0.00", "0.00"},
        {"999.5", "#,##0", "1,000"},  // carry into a new group
        {"9.96", "0.0", "10.0"},
        {".5", "#,##0.00", "0.50"},
        {"123", "#,##0", "123"},
        {"-1234567.891", "#,##0.00", "-1,234,567.89"},
        {"1234.56", "0", "1235"},
        {"0001234", "#,##0", "1,234"},
        {"7", "00", "07"},
        {"123", "00", "123"},
        {"-", "#,##0", "-"},  // no number: unchanged
        {"", "#,##0.00", ""},
        {"abc", "0", "abc"},
        {"1234567", "000-000-0000", "000-123-4567"},
        {"12345678901", "000-000-0000", "1234-567-8901"},
        {"12345678901234567890123", "#,##0", "12,345,678,901,234,567,890,123"},  // no precision lost
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " with " + c.pattern);
        EXPECT_EQ(u(c.expected), FormatNumber(u(c.text), u(c.pattern)));
    }
}

TEST(DUTextFormatTest, NumberPatternAndValues)
{
    EXPECT_EQ(u("#,##0"), NumberPattern(true, 0));
    EXPECT_EQ(u("#,##0.00"), NumberPattern(true, 2));
    EXPECT_EQ(u("0.000"), NumberPattern(false, 3));
    // A negative count of decimals acts like none.
    EXPECT_EQ(u("0"), NumberPattern(false, -1));

    EXPECT_EQ(u("1,234.50"), FormatValue(1234.5, u("#,##0.00")));
    // A double is rounded by its short decimal text, 1.005, and not by its slightly smaller binary
    // value, so it agrees with FormatNumber.
    EXPECT_EQ(u("1.01"), FormatValue(1.005, u("0.00")));
    EXPECT_EQ(u("0.30"), FormatValue(0.1 + 0.2, u("0.00")));
    EXPECT_EQ(u("-3"), FormatValue(-2.5, u("0")));
    // Very small and very large values must not pass through an exponent form such as 1.2e-4 or
    // 1e+20.
    EXPECT_EQ(u("0.00012"), FormatValue(0.00012, u("0.00000")));
    EXPECT_EQ(u("100,000,000,000,000,000,000"), FormatValue(1e20, u("#,##0")));
    EXPECT_EQ(QString(), FormatValue(std::nan(""), u("0")));
}

// CI runs in the C locale; a German process locale must not turn "," and "." around either.
TEST(DUTextFormatTest, ProcessLocaleDoesNotMatter)
{
    // A German process (decimal comma in the C library and in Qt's default) still formats and reads the
    // system's fixed number texts.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // The search path must be set before setlocale is called, so that the C library finds the
    // test's own German locale.
    const QByteArray pathBefore = qgetenv("LOCPATH");
    qputenv("LOCPATH", EQUIP_TEST_LOCALES);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // Copied while the German locale is active, because localeconv's data changes with the next
    // setlocale.
    const std::string point = std::localeconv()->decimal_point;
    const QLocale qtBefore;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(u("1,234.50"), FormatNumber(u("1234.5"), u("#,##0.00")));
    EXPECT_EQ(u("1,234.50"), FormatValue(1234.5, u("#,##0.00")));
    EXPECT_DOUBLE_EQ(0.5, LeadingValue(u("0.5")));
    QLocale::setDefault(qtBefore);
    std::setlocale(LC_ALL, before.c_str());
    // A null array means that the variable was not set at all, which differs from being set to an
    // empty text.
    if (pathBefore.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", pathBefore);
    // A failed ASSERT leaves the test at once, so it stands after the restoring; otherwise later
    // tests would run with German settings.
    ASSERT_TRUE(german) << "the test locale was not found in " << EQUIP_TEST_LOCALES;
    // Shows that the decimal comma really was in force during the checks above.
    EXPECT_EQ(",", point);
}

TEST(DUTextFormatTest, ValueAtTheStart)
{
    struct Case {
        const char* text;
        double value;
    };
    // Reading stops at the first character that does not fit, so "1,234" gives 1 and "1.2.3" gives
    // 1.2. Stricter at the start than IsNumber: a plus sign or a leading blank gives 0.
    const Case cases[] = {{"1,234", 1},     {"", 0},        {"-", 0},   {".5", 0.5}, {"-5", -5},    {"0.00", 0}, {"-0", 0},
                          {"12.5kg", 12.5}, {"1.2.3", 1.2}, {"abc", 0}, {"+5", 0},   {"-.5", -0.5}, {"5.", 5},   {" 5", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const double v = LeadingValue(u(c.text));
        EXPECT_DOUBLE_EQ(c.value, v);
        // EXPECT_DOUBLE_EQ takes -0.0 for 0, so the sign of a zero, as from "-0", is checked on
        // its own.
        EXPECT_FALSE(std::signbit(v) && v == 0.0);
    }
}

TEST(DUTextFormatTest, CutToBytes)
{
    // Each syllable counts two bytes, so 10 bytes hold five of them and 9 bytes only four.
    EXPECT_EQ(u("가나다라마"), CutToBytes(u("가나다라마바"), 10));
    EXPECT_EQ(u("가나다라"), CutToBytes(u("가나다라마바"), 9));  // the split syllable is dropped, no blank
    EXPECT_EQ(u("abc"), CutToBytes(u("abc"), 10));
    EXPECT_EQ(u("a가"), CutToBytes(u("a가b"), 3));
    EXPECT_EQ(QString(), CutToBytes(u("abc"), 0));
}

TEST(DUTextFormatTest, TelephoneDashes)
{
    // The last four digits form the end group and a known prefix the first: two digits for 02,
    // four for 0505, three for 010 or 031. The lower limit counts raw characters: "02-123" has six
    // and goes on, but its five digits cannot fill both 02 and a group of four.
    const TextCase cases[] = {
        {"0212345678", "02-1234-5678"},
        {"021234567", "02-123-4567"},
        {"01012345678", "010-1234-5678"},
        {"0311234567", "031-123-4567"},
        {"05051234567", "0505-123-4567"},
        {"12345678", "1234-5678"},
        {"1234567", "123-4567"},
        {"021234", "02--1234"},            // no middle digits left: an empty middle group
        {"02-1234-5678", "02-1234-5678"},  // already dashed
        {"(031) 123-4567", "031-123-4567"},
        {"12345", "12345"},  // five characters or fewer: unchanged
        {"02-1", "02-1"},
        {"abcdef", ""},       // no digits
        {"ab12cd", "12"},     // four digits or fewer: no dash
        {"02-123", "02123"},  // no room for the middle group: the digits alone
        {"0505-12", "050512"},
        {"050512345678", "0505-1234-5678"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(u(c.expected), FormatTelNo(u(c.input)));
    }
    EXPECT_TRUE(testMessages().records().empty());
}

TEST(DUTextFormatTest, TenDigitGroup)
{
    // Dashes are removed first and the rest is grouped only if it is a number, so "1-2a" comes
    // back as "12a". Short numbers are filled with zeros on the left.
    const TextCase cases[] = {
        {"1234567890", "123-456-7890"},
        {"123-456-7890", "123-456-7890"},
        {"1234567", "000-123-4567"},
        {"12345678901", "1234-567-8901"},
        {"0311234567", "031-123-4567"},  // the place of the leading zero shows 0
        {"12a4", "12a4"},
        {"1-2a", "12a"},
        {"", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(u(c.expected), TenDigitGroup(u(c.input)));
    }
}

class FormatTimeTest : public testing::Test {
protected:
    TestProgramFolder folder;
};

TEST_F(FormatTimeTest, ValidTimes)
{
    // One or two characters are an hour, four are split in the middle, and with five the middle
    // character is replaced by a colon whatever it was.
    const TextCase cases[] = {{"9", "09:00"},     {"14", "14:00"},    {"0", "00:00"},    {"1425", "14:25"},
                              {"14:25", "14:25"}, {"14x25", "14:25"}, {"2359", "23:59"}, {"0105", "01:05"}};
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(u(c.expected), FormatTime(u(c.input)));
    }
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(FormatTimeTest, WrongLengthGivesEmptyWithoutMessage)
{
    // These have 0, 3, 6 and 7 characters, none of them a length that can be read as a time.
    for (const char* t : {"", "930", "142500", "1:2:3:4"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(QString(), FormatTime(u(t)));
    }
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(FormatTimeTest, NoTimeOfDayShowsTheMessage)
{
    // The text is first brought into the hour:minute form and then checked, so the message quotes
    // "25:00" for "2500" and "ab:00" for "ab". 24:00 is already past the last time, 23:59.
    const TextCase cases[] = {{"2500", "25:00"}, {"1260", "12:60"}, {"24", "24:00"}, {"ab", "ab:00"}, {"12:3x", "12:3x"}};
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.input);
        testMessages().clear();
        EXPECT_EQ(QString(), FormatTime(u(c.input)));
        ASSERT_EQ(1u, testMessages().records().size());
        EXPECT_TRUE(testMessages().lastBox().text.startsWith(QStringLiteral("[") + u(c.expected) + QStringLiteral("]")));
    }
    testMessages().clear();
    FormatTime(u("2500"));
    const auto box = testMessages().lastBox();
    EXPECT_EQ(u("[25:00]는 시간형식이 아닙니다.(00:00~23:59)\r\n시:분 방식으로 입력하세요.\r\n"
                "예) 14:25 또는 1425\r\n     01:05 또는 0105"),
              box.text);
    EXPECT_EQ(g_sAppTitle, box.title);
    EXPECT_EQ(MsgIcon::Information, box.icon);
    EXPECT_EQ(MsgButtons::Ok, box.buttons);
}

}  // namespace
