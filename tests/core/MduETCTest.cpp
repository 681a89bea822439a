/*
 * Pins the text and number helpers with tables of inputs and expected results: check digits, the
 * text of database values, byte counts that give a Hangul syllable two bytes, and rounding. Each
 * table loop names its row with SCOPED_TRACE, so a failure in the shared loop body shows which
 * input broke. The accepted list of business numbers changes later BizNo_Check answers, so its
 * test sees a refusal before setting the list.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <limits>

#include "core/MduETC.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

struct CheckCase {
    const char* number;
    bool valid;
};

// The first twelve digits are weighted 2 to 9, then 2 to 5, and the check value is 11 minus the
// sum modulo 11. For 8801011234568 the sum is 146, 146 % 11 is 3, and 11 - 3 gives the last digit
// 8. Of the values 10 and 11 only the units digit counts.
TEST(IDNoCheckTest, ResidentNumbers)
{
    // clang-format off
    const CheckCase cases[] = {
        {"8801011234568", true},
        {"880101-1234568", true},
        {"  880101-1234568 ", true},
        {"88-0101-12345-68", true},       // hyphens anywhere
        {"8801011234567", false},         // wrong check digit
        {"8001011000040", true},          // computed check value 10: only 0 passes
        {"8001011000041", false},
        {"7503051111111", true},          // computed check value 11 reads 1
        {"7503051111112", false},
        {"880101123456", false},          // 12 digits
        {"88010112345680", false},        // 14 digits
        {"880101 1234568", false},        // inner blank
        {"88010A1234568", false},
        {"+880101123456", false},         // 13 characters, but a sign is no digit
        {"", false},
    };
    // clang-format on
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(c.valid, IDNo_Check(QString::fromUtf8(c.number)));
    }
    EXPECT_TRUE(testMessages().records().empty());
}

class BizNoCheckTest : public testing::Test {
protected:
    TestProgramFolder folder;
};

// The first nine digits are weighted 1, 3, 7, 1, 3, 7, 1, 3, 5, and the tens of the ninth product
// are added once more. For 1234567891 that is 165 + 4 = 169, and 10 - 9 gives the last digit 1.
TEST_F(BizNoCheckTest, BusinessNumbers)
{
    // clang-format off
    const CheckCase cases[] = {
        {"1234567891", true},
        {"123-45-67891", true},
        {" 220-81-62517 ", true},
        {"101-86-39291", true},
        {"123-45-67892", false},   // wrong check digit
        {"123-45-6789", false},    // 9 digits
        {"123-45-678910", false},  // 11 digits
        {"", false},
        {"abcdefghij", false},     // letters would all count 0 and pass the sum
        {"12345678 1", false},
    };
    // clang-format on
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(c.valid, BizNo_Check(QString::fromUtf8(c.number)));
    }
}

TEST_F(BizNoCheckTest, AcceptedListLetsAWrongCheckDigitPass)
{
    EXPECT_TRUE(BizNoAcceptedList().isEmpty());
    ASSERT_FALSE(BizNo_Check(QStringLiteral("123-45-67892")));
    // Entries are kept without hyphens and blanks, so one entry covers both ways of writing a
    // number. It excuses that number alone: 123-45-67893 is still refused.
    SetBizNoAcceptedList({QStringLiteral("123-45-67892"), QStringLiteral(" 9999999999")});
    EXPECT_EQ((QStringList{QStringLiteral("1234567892"), QStringLiteral("9999999999")}), BizNoAcceptedList());
    EXPECT_TRUE(BizNo_Check(QStringLiteral("123-45-67892")));
    EXPECT_TRUE(BizNo_Check(QStringLiteral("1234567892")));
    EXPECT_FALSE(BizNo_Check(QStringLiteral("123-45-67893")));
}

TEST(NullToStrTest, NullsAndValues)
{
    EXPECT_EQ(QString(), NullToStr(QVariant()));
    EXPECT_EQ(QString(), NullToStr(QVariant(QMetaType::fromType<int>())));  // a typed database null
    EXPECT_EQ(QStringLiteral("0"), NullToStr(0));
    EXPECT_EQ(QStringLiteral("-42"), NullToStr(qint64(-42)));
    // The double sum is 0.30000000000000004, so the text has to be rounded to fewer digits than an
    // exact round trip needs.
    EXPECT_EQ(QStringLiteral("0.3"), NullToStr(0.1 + 0.2));
    EXPECT_EQ(QStringLiteral("1234.5"), NullToStr(1234.5));
    EXPECT_EQ(QStringLiteral("현장"), NullToStr(QStringLiteral("현장")));
    EXPECT_EQ(QStringLiteral("2004-03-05"), NullToStr(QDate(2004, 3, 5)));
    EXPECT_EQ(QStringLiteral("2004-03-05 14:25:09"), NullToStr(QDateTime(QDate(2004, 3, 5), QTime(14, 25, 9))));
}

TEST(ByteTextTest, LenByte)
{
    EXPECT_EQ(8, LenByte(QStringLiteral("가나다12")));
    EXPECT_EQ(0, LenByte(QString()));
    EXPECT_EQ(40000, LenByte(QString(20000, QChar(0xAC00))));  // beyond 16 bits, no overflow
}

// The blank is added only when the cut would split a two-byte character: with "a가b" at 2, a fills
// one byte, 가 would reach 3 and is dropped, and the blank restores the width. With noBlank the
// text stays shorter.
TEST(ByteTextTest, CutByteStr)
{
    struct Case {
        const char* text;
        int n;
        bool noBlank;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {"가나다", 5, false, "가나 "},  // the cut falls inside 다: left out, a blank keeps 5 bytes
        {"가나다", 5, true, "가나"},
        {"가나다", 4, false, "가나"},   // on a boundary: no blank
        {"가나다", 6, false, "가나다"},
        {"가나다", 99, false, "가나다"}, // shorter texts are not padded
        {"a가b", 2, false, "a "},
        {"ab가", 3, false, "ab "},
        {"abc", 2, false, "ab"},
        {"가나다", 0, false, ""},
        {"가", 1, false, " "},
        {"가", 1, true, ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.n));
        EXPECT_EQ(QString::fromUtf8(c.expected), CutByteStr(QString::fromUtf8(c.text), c.n, c.noBlank));
    }
}

TEST(ByteTextTest, SplitByteStr)
{
    struct Case {
        const char* text;
        int n;
        QStringList lines;
    };
    // clang-format off
    const Case cases[] = {
        {"가나다라마", 5, {"가나", "다라", "마"}},
        {"가a나b다", 3, {"가a", "나b", "다"}},
        {"ab가cd", 3, {"ab", "가c", "d"}},
        {"abcdef", 3, {"abc", "def"}},
        {"", 5, {""}},
        {"가나", 1, {"가", "나"}},  // a count below one character still ends, one character per line
        {"ab", 0, {"a", "b"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.n));
        // The list starts with an entry that must be gone afterwards: the lines replace its
        // content and are not appended to it.
        QStringList lines{QStringLiteral("old")};
        EXPECT_EQ(int(c.lines.size()), SplitByteStr(QString::fromUtf8(c.text), c.n, lines));
        EXPECT_EQ(c.lines, lines);
    }
}

TEST(ByteTextTest, HasSubStr)
{
    EXPECT_TRUE(HasSubStr(QStringLiteral("소형장비"), QStringLiteral("장비")));
    EXPECT_FALSE(HasSubStr(QStringLiteral("소형장비"), QStringLiteral("측량")));
    EXPECT_FALSE(HasSubStr(QStringLiteral("abc"), QStringLiteral("B")));
    // An empty search text counts as not found, unlike QString::contains, which would answer true.
    EXPECT_FALSE(HasSubStr(QStringLiteral("abc"), QString()));
    EXPECT_FALSE(HasSubStr(QString(), QString()));
}

// Decimal halves are often stored slightly low: 1.005 * 100 gives 100.49999999999999, which plain
// rounding would take down to 1.00. The allowance for this must stay tiny, since 15049.99 at -2
// digits is 150.4999 hundreds and still has to give 15000.
TEST(RoundOffTest, HalvesAwayFromZero)
{
    struct Case {
        double value;
        int digits;
        double expected;
    };
    // clang-format off
    const Case cases[] = {
        {2.5, 0, 3},
        {-2.5, 0, -3},
        {2.4, 0, 2},
        {-2.4, 0, -2},
        {1234, -1, 1230},
        {1235, -1, 1240},
        {-1235, -1, -1240},
        {1.005, 2, 1.01},               // stored just below the half, still rounds up
        {-1.005, 2, -1.01},
        {122.49999999999997, 0, 123},   // a product that stands for 122.5
        {0.125, 2, 0.13},
        {33.333333, 1, 33.3},
        {15049.99, -2, 15000},
        {0, 2, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " / " + std::to_string(c.digits));
        EXPECT_DOUBLE_EQ(c.expected, RoundOff(c.value, c.digits));
    }
    // EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal, so the sign of a negative value rounded to
    // zero needs its own check.
    EXPECT_FALSE(std::signbit(RoundOff(-0.4, 0)));
    EXPECT_TRUE(std::isnan(RoundOff(std::numeric_limits<double>::quiet_NaN(), 0)));
}

}  // namespace
