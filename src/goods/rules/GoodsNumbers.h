#pragma once
#include <QString>

/// How the goods windows write an amount into a box or a grid cell: as its plain number.
namespace GoodsNumbers {

/// The plain decimal text of an amount: no separators, no exponent, no trailing zeros ("61000",
/// "-3340", "1500000.5", "3000000000"); at most six decimals.
QString Text(double value);

}  // namespace GoodsNumbers
