// The depreciation and fee rules: the worked example, the rounding borders, empty and impossible dates,
// prices far beyond the 32-bit range, and the day/month fee conversion.
#include <gtest/gtest.h>

#include "core/Clock.h"
#include "movements/rules/Depreciation.h"

namespace {

// Checks four pure calculations through tables of inputs and expected results: the value at a base
// date, the monthly amount, the derived figures of a product, and the conversion between daily and
// monthly fees. The value is price plus residual, less one monthly amount for each calendar month
// since purchase, and drops to the residual from month 61. Results are compared exactly, since the
// rules yield whole numbers. The clock is the one state shared with other tests, so the test that
// sets it resets it.
struct ValueCase {
    const char* name;
    const char* buyDate;
    double price;
    double residual;
    const char* baseDate;
    double value;
};

// Month 30 of the first group: 61000 + 1000 - 30 * 1000 = 32000. A base date before the purchase
// counts negative months, so December 2019 adds one amount and gives 63000.
TEST(Depreciation, ValueAtABaseDate)
{
    const ValueCase cases[] = {
        // Price 61000, residual 1000, bought 2020-01-15: 1000 a month.
        {"month of purchase, days do not count", "2020-01-15", 61000, 1000, "2020-01-31", 62000},
        {"next calendar month", "2020-01-15", 61000, 1000, "2020-02-01", 61000},
        {"month 30", "2020-01-15", 61000, 1000, "2022-07-15", 32000},
        {"month 60", "2020-01-15", 61000, 1000, "2025-01-15", 2000},
        {"month 61 gives the residual", "2020-01-15", 61000, 1000, "2025-02-01", 1000},
        {"before the purchase", "2020-01-15", 61000, 1000, "2019-12-31", 63000},
        {"empty buy date gives the residual", "", 61000, 1000, "2022-07-15", 1000},
        {"price equal to the residual stays at their sum", "2020-01-15", 1000, 1000, "2025-01-15", 2000},
        {"price below the residual up to month 60", "2020-01-15", 500, 1000, "2025-01-15", 1500},
        {"price below the residual from month 61", "2020-01-15", 500, 1000, "2025-02-15", 1000},
        // 91 / 60 rounds to 2 a month, so month 60 would leave 91 - 120.
        {"a rest below 0 counts 0", "2020-01-15", 91, 0, "2025-01-15", 0},
        {"residual of report 8 rounded to whole", "", 61000, 1234.5, "2022-07-15", 1234},
        {"fractional price rounded half to even", "2020-01-15", 1000.5, 0, "2020-01-15", 1000},
        // Beyond the 32-bit range: 3,000,000,000 a month is 49,999,983.33 -> 49,999,983.
        {"large price, month 0", "2020-01-15", 3e9, 1000, "2020-01-15", 3000001000},
        {"large price, month 30", "2020-01-15", 3e9, 1000, "2022-07-15", 1500001510},
        {"largest number box, month 1", "2020-01-15", 999999999999, 1000, "2020-02-15", 983333334349},
        {"impossible buy date counts as empty", "2020-02-30", 61000, 1000, "2022-07-15", 1000},
        {"impossible base date gives the residual", "2020-01-15", 61000, 1000, "2022-13-01", 1000},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule takes the base date by reference and may fill it in, so each case needs a
        // variable of its own.
        QString base = QString::fromLatin1(c.baseDate);
        EXPECT_EQ(c.value, GetDepreciatedValue(QString::fromLatin1(c.buyDate), c.price, c.residual, base));
        // A base date that was given stays as typed, even an impossible one such as 2022-13-01.
        EXPECT_EQ(QString::fromLatin1(c.baseDate), base);
    }
}

// The amount is (price - residual) / 60. 1090 gives 90 / 60 = 1.5 and rounds to 2, while 1150
// gives 2.5 and also rounds to 2. A price below the residual gives 0, never a negative amount.
TEST(Depreciation, MonthlyAmountRoundsHalfToEven)
{
    struct Case {
        double price;
        double residual;
        double monthly;
    };
    const Case cases[] = {
        {61000, 1000, 1000}, {1030, 1000, 0}, {1090, 1000, 2}, {1150, 1000, 2},       {1210, 1000, 4},
        {1000, 1000, 0},     {999, 1000, 0},  {0, 1000, 0},    {3e9, 1000, 49999983}, {999999999999, 1000, 16666666650},
        {1270, 1000, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        EXPECT_EQ(c.monthly, GetMonthlyDepreciation(c.price, c.residual));
    }
}

// An empty base date is today's, and the caller's variable holds it afterwards.
TEST(Depreciation, EmptyBaseDateBecomesToday)
{
    // Fixes today in month 30 after the purchase, so the expected 32000 holds on whatever day the
    // test runs.
    Clock::setNow(QDateTime(QDate(2022, 7, 15), QTime(9, 30)));
    QString base;
    EXPECT_EQ(32000.0, GetDepreciatedValue(QStringLiteral("2020-01-15"), 61000, 1000, base));
    EXPECT_EQ(QStringLiteral("2022-07-15"), base);

    // No residual is passed here; the figures match those of a residual of 1000, and the balance
    // is 1000 below the value.
    const ProductDepreciation derived = ProductDerivedValues(QStringLiteral("2020-01-15"), 61000);
    EXPECT_EQ(32000.0, derived.value);
    EXPECT_EQ(1000.0, derived.monthly);
    EXPECT_EQ(31000.0, derived.balance);

    // Without a purchase date the value falls to 1000 and the balance to 0, but the monthly amount
    // is still worked out.
    const ProductDepreciation undated = ProductDerivedValues(QString(), 61000);
    EXPECT_EQ(1000.0, undated.value);
    EXPECT_EQ(1000.0, undated.monthly);
    EXPECT_EQ(0.0, undated.balance);
    Clock::reset();
}

// Daily to monthly multiplies by 30; monthly to daily divides by 30 and rounds to tens. 100050 /
// 30 = 3335 becomes 3340, but 100049 / 30 = 3334.97 becomes 3330, so rounding to a whole number
// first would be wrong.
TEST(FeeConversion, DayAndMonthFees)
{
    struct Case {
        FeeField left;
        const char* text;
        const char* other;
    };
    const Case cases[] = {
        {FeeField::Daily, "1234", "37020"},
        {FeeField::Monthly, "37020", "1230"},
        {FeeField::Monthly, "100000", "3330"},
        {FeeField::Monthly, "100050", "3340"},
        {FeeField::Monthly, "100049", "3330"},
        {FeeField::Daily, "", "0"},
        {FeeField::Monthly, "", "0"},
        {FeeField::Daily, "12.5", "375"},
        {FeeField::Daily, "0.1", "3"},
        {FeeField::Monthly, "-100050", "-3340"},
        {FeeField::Daily, "1234원", "37020"},
        {FeeField::Daily, "abc", "0"},
        {FeeField::Daily, "999999999999", "29999999999970"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left == FeeField::Daily ? "daily " : "monthly ") + c.text);
        EXPECT_EQ(QString::fromUtf8(c.other), ConvertDayMonthPrice(c.left, QString::fromUtf8(c.text)));
    }
}

}  // namespace
