/*
 * Works out straight-line depreciation from a price and two dates, and converts between a daily
 * and a monthly fee. The value calculation takes its monthly amount from GetMonthlyDepreciation,
 * and ProductDerivedValues calls both with the goods residual. Today's date enters through the
 * clock only when the base date arrives empty.
 */
#include "movements/rules/Depreciation.h"

#include <QDate>
#include <cmath>

#include "core/Clock.h"
#include "core/DUTextFormat.h"
#include "core/MduETC.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

/// To the nearest whole number, halves to the even neighbour, whatever the process's rounding mode.
double roundHalfEven(double value)
{
    const double whole = std::trunc(value);
    // The exact half is caught first because std::round would move it away from zero: 2.5 halves
    // to 1.25, rounds to 1 and doubles to 2.
    if (std::fabs(value - whole) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return std::round(value);
}

QString plainNumber(double value)
{
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

}  // namespace

double GetMonthlyDepreciation(double price, double residual)
{
    if (price < residual)
        return 0;
    return roundHalfEven((price - residual) / kDepreciationMonths);
}

double GetDepreciatedValue(const QString& buyDate, double price, double residual, QString& baseDate)
{
    if (baseDate.isEmpty())
        baseDate = Clock::today().toString(kDateFormat);
    // An empty text parses to an invalid date, so a missing buy date ends at the residual.
    const QDate bought = QDate::fromString(buyDate, kDateFormat);
    const QDate base = QDate::fromString(baseDate, kDateFormat);
    if (!bought.isValid() || !base.isValid())
        return roundHalfEven(residual);
    const int months = (base.year() - bought.year()) * 12 + (base.month() - bought.month());
    if (months > kDepreciationMonths)
        return roundHalfEven(residual);
    double rest = roundHalfEven(price - months * GetMonthlyDepreciation(price, residual));
    // Reached by a negative price, or by a monthly amount rounded up under a small residual: price
    // 31, residual 0, month 60 gives 31 − 60 = −29.
    if (rest < 0)
        rest = 0;
    return roundHalfEven(rest + residual);
}

ProductDepreciation ProductDerivedValues(const QString& buyDate, double price)
{
    QString today;
    ProductDepreciation derived;
    derived.value = GetDepreciatedValue(buyDate, price, kGoodsResidualValue, today);
    derived.monthly = GetMonthlyDepreciation(price, kGoodsResidualValue);
    derived.balance = derived.value - kGoodsResidualValue;
    return derived;
}

QString ConvertDayMonthPrice(FeeField left, const QString& leftText)
{
    const double fee = DUTextFormat::LeadingValue(leftText);
    if (left == FeeField::Daily)
        return plainNumber(fee * 30);
    // Converting back need not restore the daily fee: 1235 gives 37050, which returns as 1240.
    return plainNumber(RoundOff(fee / 30, -1));
}
