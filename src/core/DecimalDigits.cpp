/*
 * Checks text for plain digits and adds one by carrying from the right, turning trailing nines
 * into zeros until a digit can take the carry.
 */
#include "core/DecimalDigits.h"

#include <algorithm>

namespace DecimalDigits {

bool isAllDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isDigit);
}

QString plusOne(QString digits)
{
    qsizetype i = digits.size() - 1;
    for (; i >= 0 && digits.at(i) == u'9'; --i)
        digits[i] = u'0';
    if (i >= 0)
        digits[i] = QChar(digits.at(i).unicode() + 1);
    else
        digits.prepend(u'1');
    return digits;
}

}  // namespace DecimalDigits
