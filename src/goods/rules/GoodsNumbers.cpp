/*
 * Turns an amount into plain decimal text, rounded to six decimals.
 */
#include "goods/rules/GoodsNumbers.h"

#include <cmath>

namespace GoodsNumbers {

QString Text(double value)
{
    // Infinity and NaN have no decimal digits to trim.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // Reached by tiny negatives such as -0.0000001.
    if (text == QLatin1String("-0"))
        return QStringLiteral("0");
    return text;
}

}  // namespace GoodsNumbers
