#pragma once
#include <QString>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

#include "core/AppError.h"
#include "core/ByteCodec.h"

/// The one conversion of a figure (a double: an amount, a quantity, a count read as a number) to a whole
/// number type. A conversion past the type's range is undefined in C++ and in practice gives a figure of
/// the other sign or the type's far end (-9223372036854775808), so every figure goes through here.
///
/// A figure is taken as far as its size stays below 2^53 (and within the type): beyond it a double no
/// longer holds every whole number, so no sum of money the program computes exactly reaches it, and any
/// few such figures still add up within 64 bits. Its fraction is cut off toward zero, as a cast does:
/// round first where rounding is wanted.
namespace WholeNumber {

/// The error number of a figure refused: the number the earlier runtime gave an overflow.
inline constexpr long kOverflow = 6;

/// The reason shown for a figure refused, after the name of what refused it (a report's name).
inline QString overflowText()
{
    return QStringLiteral("금액이 너무 커서 계산할 수 없습니다. 입력된 자료의 수량과 금액을 확인하세요.");
}

/// The figure as Int, or nothing when it is no number, infinite, or too large for Int or for 2^53.
template <typename Int>
std::optional<Int> of(double value)
{
    static_assert(std::is_integral_v<Int>);
    const double whole = std::trunc(value);
    // The first test fails for a value that is no number too. Beyond 2^53 no smaller type's bound is
    // looked at: a type of fewer bits has bounds that are doubles exactly.
    if (!(std::fabs(whole) < ByteCodec::kLargestWhole))
        return std::nullopt;
    if (whole < double(std::numeric_limits<Int>::min()) || whole > double(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return static_cast<Int>(whole);
}

/// The figure as Int; throws AppError kOverflow with overflowText() when of() gives nothing.
template <typename Int>
Int checked(double value)
{
    if (const std::optional<Int> whole = of<Int>(value))
        return *whole;
    throw AppError(kOverflow, overflowText(), AppError::Words::Own);
}

/// A figure as a box shows it: a whole one (below 2^53) as its digits ("12", "-3"), any other with up to
/// 15 significant digits ("12.5", "1e+30").
inline QString plainText(double value)
{
    if (const std::optional<qint64> whole = of<qint64>(value); whole && double(*whole) == value)
        return QString::number(*whole);
    return QString::number(value, 'g', 15);
}

/// A figure rounded to whole, halves away from zero, as its digits however large ("286000", "-12",
/// "0" for a small negative).
inline QString roundedText(double value)
{
    // + 0.0 makes the zero of a small negative a plain zero.
    return QString::number(std::round(value) + 0.0, 'f', 0);
}

}  // namespace WholeNumber
