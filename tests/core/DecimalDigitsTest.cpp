/*
 * Checks the handling of whole numbers kept as digit text: adding one without a number type's
 * limit, and telling whether a text is made of digits alone.
 */
#include <gtest/gtest.h>

#include "core/DecimalDigits.h"

namespace {

TEST(DecimalDigitsTest, PlusOneKeepsTheWidthAndCarries)
{
    // Leading zeros stay, and only a carry out of the first digit adds a place. Empty text counts
    // as zero. The last row starts from the largest unsigned 64-bit value, which integer
    // arithmetic would wrap to 0.
    const struct {
        const char* digits;
        const char* expected;
    } cases[] = {
        {"0", "1"},    {"0009", "0010"}, {"0099", "0100"},
        {"99", "100"}, {"", "1"},        {"18446744073709551615", "18446744073709551616"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(QString::fromUtf8(c.expected), DecimalDigits::plusOne(QString::fromUtf8(c.digits)));
    }
}

TEST(DecimalDigitsTest, OnlyTheDigitsZeroToNine)
{
    EXPECT_TRUE(DecimalDigits::isAllDigits(u"0123456789"));
    EXPECT_FALSE(DecimalDigits::isAllDigits(u""));
    EXPECT_FALSE(DecimalDigits::isAllDigits(u"12 "));
    EXPECT_FALSE(DecimalDigits::isAllDigits(u"-1"));
    EXPECT_FALSE(DecimalDigits::isAllDigits(u"\u0661\u0662"));  // digits of another script
    EXPECT_FALSE(DecimalDigits::isAllDigits(u"\uFF11"));        // a full-width 1
}

}  // namespace
