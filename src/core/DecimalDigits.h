#pragma once
#include <QString>
#include <QStringView>

/// Texts of the decimal digits 0 to 9, as codes, numbers typed into boxes and stored counters hold
/// them. Digits of other scripts (which QChar::isDigit accepts) are never digits here.
namespace DecimalDigits {

/// True for the characters 0 to 9.
constexpr bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

/// True when the text is not empty and holds nothing but the characters 0 to 9.
bool isAllDigits(QStringView text);

/// The digits plus one, counted on the text itself so that any number of digits works: the width is
/// kept ("0099" gives "0100") and grows only when every digit carries ("99" gives "100"). The text must
/// hold digits only; "" gives "1".
QString plusOne(QString digits);

}  // namespace DecimalDigits
