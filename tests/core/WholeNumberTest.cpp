// The one conversion of figures to whole numbers: the fraction cut off toward zero, nothing for a figure
// that is no number, infinite, beyond 2^53 or beyond the type; and the texts of figures the boxes show.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "core/WholeNumber.h"

namespace {

// A whole number counts as fitting once the fraction is gone, not before. So -0.5 becomes 0 even
// for the unsigned type, 2147483647.9 still fits qint32, and -2147483648.9 is cut to the smallest
// qint32, while -2147483649.0 is one too low and gives nothing.
TEST(WholeNumberTest, AFigureBecomesAWholeNumberOnlyWithinTheTypeAndBelow2To53)
{
    // From 2^53 on a double can no longer tell every whole number from its neighbour: 2^53 + 1 is
    // stored as 2^53. The limit itself is therefore refused, and 2^53 - 1 is the largest figure
    // taken, with the same limit below zero.
    constexpr double k2To53 = 9007199254740992.0;
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        std::optional<qint64> asInt64;
        std::optional<qint32> asInt32;
        std::optional<quint32> asUint32;
    } cases[] = {
        {0.0, 0, 0, 0u},
        {-0.0, 0, 0, 0u},
        {12.9, 12, 12, 12u},
        {-12.9, -12, -12, std::nullopt},
        {-0.5, 0, 0, 0u},
        {k2To53 - 1, qint64(k2To53) - 1, std::nullopt, std::nullopt},
        {-(k2To53 - 1), -(qint64(k2To53) - 1), std::nullopt, std::nullopt},
        {k2To53, std::nullopt, std::nullopt, std::nullopt},
        {-k2To53, std::nullopt, std::nullopt, std::nullopt},
        {1e17, std::nullopt, std::nullopt, std::nullopt},
        {9223372036854775808.0, std::nullopt, std::nullopt, std::nullopt},
        {-1e30, std::nullopt, std::nullopt, std::nullopt},
        {2147483647.9, 2147483647, 2147483647, 2147483647u},
        {2147483648.0, 2147483648LL, std::nullopt, 2147483648u},
        {-2147483648.9, -2147483648LL, std::numeric_limits<qint32>::min(), std::nullopt},
        {-2147483649.0, -2147483649LL, std::nullopt, std::nullopt},
        {4294967296.0, 4294967296LL, std::nullopt, std::nullopt},
        {inf, std::nullopt, std::nullopt, std::nullopt},
        {-inf, std::nullopt, std::nullopt, std::nullopt},
        {std::nan(""), std::nullopt, std::nullopt, std::nullopt},
    };
    // The optionals are compared whole, so a refusal expected as nullopt cannot pass as a zero.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.asInt64, WholeNumber::of<qint64>(c.value));
        EXPECT_EQ(c.asInt32, WholeNumber::of<qint32>(c.value));
        EXPECT_EQ(c.asUint32, WholeNumber::of<quint32>(c.value));
    }
}

TEST(WholeNumberTest, ACheckedFigureOutOfRangeIsRefusedAsAnOverflow)
{
    EXPECT_EQ(-3, WholeNumber::checked<qint64>(-3.7));
    for (const double value : {1e19, -1e30, std::nan("")}) {
        SCOPED_TRACE(value);
        try {
            // Reaching the next line means nothing was thrown. An exception of another type than
            // AppError is not caught here and fails the test through the framework.
            WholeNumber::checked<qint64>(value);
            ADD_FAILURE() << "not refused";
        } catch (const AppError& error) {
            EXPECT_EQ(6, error.number());
            EXPECT_EQ(QStringLiteral("금액이 너무 커서 계산할 수 없습니다. 입력된 자료의 수량과 금액을 확인하세요."),
                      error.description());
        }
    }
}

TEST(WholeNumberTest, TextsOfFiguresHoweverLarge)
{
    // Halves round away from zero: 12.5 gives 13 and -12.5 gives -13. A figure rounded to nothing
    // loses its sign, so -0.4 gives "0". The rounded text of 1e30 spells out the exact value of
    // the double, not a one with thirty zeros.
    const struct {
        double value;
        const char* plain;
        const char* rounded;
    } cases[] = {
        {12, "12", "12"},
        {-3, "-3", "-3"},
        {12.5, "12.5", "13"},
        {-12.5, "-12.5", "-13"},
        {-0.4, "-0.4", "0"},
        {9007199254740991.0, "9007199254740991", "9007199254740991"},
        {1e30, "1e+30", "1000000000000000019884624838656"},
        {-1e19, "-1e+19", "-10000000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(QString::fromLatin1(c.plain), WholeNumber::plainText(c.value));
        EXPECT_EQ(QString::fromLatin1(c.rounded), WholeNumber::roundedText(c.value));
    }
}

}  // namespace
