#pragma once
#include <QString>

/// The depreciation and fee rules that the goods windows, the calculations and the reports share. Pure
/// functions of their arguments and the clock (core/Clock.h); none touches the database.
///
/// Amounts are doubles over the number boxes' whole range (±999,999,999,999), so no purchase price can
/// overflow. "Rounded to whole" goes to the nearest whole number with halves to the even neighbour
/// (0.5 → 0, 1.5 → 2, 2.5 → 2); "rounded to tens" goes to the nearest multiple of ten with halves away
/// from zero.

/// The residual value the goods windows and the depreciation per class pass.
inline constexpr double kGoodsResidualValue = 1000;
/// The months over which every product is written down.
inline constexpr int kDepreciationMonths = 60;

/// The straight-line depreciation per month: (price − residual) / 60 rounded to whole; 0 when the price
/// is below the residual.
double GetMonthlyDepreciation(double price, double residual);

/// The value of a product at the base date. An empty base date is first set to today's date
/// ("yyyy-mm-dd"), also in the caller's variable. With m the calendar months from the buy date to the
/// base date (days of the month do not count; negative before the purchase): the residual when the buy
/// date is empty or m > 60; otherwise (price − m × monthly amount, rounded to whole, not below 0) plus
/// the residual, rounded to whole. So the value starts at price + residual in the month of purchase
/// and drops to the residual from month 61. A buy or base date that is not a date "yyyy-mm-dd" counts
/// as empty for the buy date and gives the residual for the base date.
double GetDepreciatedValue(const QString& buyDate, double price, double residual, QString& baseDate);

/// The three derived values of a goods record, as of today with the residual 1000.
struct ProductDepreciation {
    /// `prod_price_remainder` (잔존가): the value today.
    double value = 0;
    /// `prod_car_repay_month` (월상각액): the monthly amount.
    double monthly = 0;
    /// `prod_car_repay_remainder` (미상각잔액): the value less the residual.
    double balance = 0;
};

/// The derived values of a goods record from its purchase date and price, as of today.
ProductDepreciation ProductDerivedValues(const QString& buyDate, double price);

/// The fee field of an entry dialog that the user left.
enum class FeeField {
    /// The daily fee (일당).
    Daily,
    /// The monthly fee (월당).
    Monthly,
};

/// The day/month fee rule: from the plain number text of the field left (its leading number; an empty
/// text reads 0), the text of the other field. Leaving the daily field gives the monthly fee, the daily
/// fee × 30 exactly; leaving the monthly field gives the daily fee, the monthly fee / 30 rounded to
/// tens. The result is the number's plain text ("37020", "-3340"). Dialogs apply it each time either
/// field is left while they are shown, whether the text changed or not, and not while they fill
/// themselves on opening.
QString ConvertDayMonthPrice(FeeField left, const QString& leftText);
