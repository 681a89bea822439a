/*
 * Converts dates both ways through one running day count. Two tables are built at compile time:
 * the month codes parsed from text rows, and from them the days before each lunar year. Sol2Lun
 * turns a Gregorian date into a count with QDate and walks the tables down to year, month and day;
 * Lun2Sol adds the tables up to a count and lets QDate find the date. Both pass their result to
 * formatDate, which picks the layout.
 */
#include "controls/Convlunar.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

namespace {

// 2043 - 1841 + 1 gives 203 years, so 2436 codes; a changed year range needs matching rows, or the
// build stops.
constexpr int kYearCount = Convlunar::kLastLunarYear - Convlunar::kFirstLunarYear + 1;
constexpr int kMonthsPerYear = 12;
constexpr int kEntryCount = kYearCount * kMonthsPerYear;

// Month codes of the lunar years 1841 to 2043: ten years a line, "|" between years, each year the codes
// of months 1 to 12 in groups of three. The comment names the first year of the line.
//   1 = 29 days, 2 = 30 days (no leap month after it);
//   3 = 29 days + leap month of 29, 4 = 29 + leap 30, 5 = 30 + leap 29, 6 = 30 + leap 30.
// A leap month follows the regular month of the same number and bears that number.
// clang-format off
constexpr std::string_view kMonthCodeRows[] = {
    /* 1841 */ "124 112 121 221 | 221 211 212 121 | 222 121 412 121 | 221 212 121 212 | 121 221 212 121 | 212 152 122 121 | 211 212 122 212 | 121 121 212 221 | 212 321 212 122 | 212 112 112 212",
    /* 1851 */ "221 211 212 152 | 212 211 212 112 | 212 212 121 212 | 121 212 521 212 | 112 122 122 121 | 211 212 122 212 | 121 152 121 222 | 121 121 122 122 | 212 112 112 122 | 216 112 112 122",
    /* 1861 */ "122 121 212 112 | 212 122 122 312 | 122 121 221 212 | 112 121 221 221 | 211 241 221 221 | 211 211 221 222 | 121 121 121 222 | 122 321 121 221 | 222 112 112 121 | 222 121 211 521",
    /* 1871 */ "221 221 212 112 | 121 221 212 212 | 112 124 212 212 | 112 121 212 221 | 211 211 212 221 | 221 151 212 212 | 221 121 121 212 | 221 212 112 121 | 224 212 112 121 | 212 212 212 112",
    /* 1881 */ "121 212 522 121 | 121 212 122 122 | 112 112 122 212 | 211 232 122 122 | 211 211 212 122 | 212 121 121 212 | 221 521 121 212 | 212 212 112 121 | 212 212 121 212 | 152 122 121 212",
    /* 1891 */ "121 212 122 122 | 112 115 221 222 | 112 112 121 222 | 121 211 212 122 | 212 151 212 121 | 222 121 121 212 | 122 121 212 121 | 215 221 212 121 | 212 121 221 212 | 121 121 252 212",
    /* 1901 */ "121 121 212 221 | 212 112 121 222 | 121 232 112 212 | 221 211 211 221 | 221 221 121 212 | 122 412 121 212 | 121 212 212 121 | 211 221 212 212 | 151 212 122 212 | 121 121 212 221",
    /* 1911 */ "212 115 122 122 | 212 112 112 212 | 221 211 211 212 | 221 251 212 112 | 212 212 121 212 | 121 212 212 121 | 232 122 122 121 | 211 212 122 212 | 121 121 522 122 | 121 121 122 122",
    /* 1921 */ "212 112 112 122 | 212 232 112 122 | 122 121 212 112 | 212 122 121 211 | 212 521 221 212 | 112 121 221 221 | 211 212 122 122 | 151 211 221 222 | 121 121 121 222 | 122 115 121 221",
    /* 1931 */ "222 112 112 121 | 222 121 211 212 | 122 161 212 112 | 121 221 221 212 | 112 121 221 221 | 214 121 212 221 | 211 211 212 221 | 221 121 412 212 | 221 121 121 212 | 221 212 112 121",
    /* 1941 */ "221 224 112 121 | 212 212 212 112 | 121 212 212 212 | 112 412 122 122 | 112 112 122 212 | 211 211 212 212 | 251 211 212 122 | 212 121 121 212 | 221 212 321 212 | 212 212 112 121",
    /* 1951 */ "212 212 121 212 | 121 242 121 212 | 121 122 122 122 | 112 112 122 122 | 214 112 121 222 | 121 211 212 122 | 212 121 152 122 | 122 121 121 212 | 122 121 212 121 | 212 125 212 121",
    /* 1961 */ "212 121 221 212 | 121 121 221 221 | 212 321 212 221 | 212 112 121 222 | 121 211 211 221 | 225 211 211 221 | 221 221 121 212 | 122 121 521 212 | 121 212 212 121 | 211 221 212 212",
    /* 1971 */ "121 152 122 212 | 121 121 212 221 | 212 112 112 221 | 221 512 112 212 | 221 211 211 212 | 221 212 152 112 | 212 212 121 211 | 221 212 212 121 | 211 216 122 121 | 211 212 122 122",
    /* 1981 */ "121 121 122 122 | 212 321 122 122 | 212 112 112 122 | 212 211 211 522 | 122 121 211 212 | 122 122 121 211 | 212 215 221 212 | 112 121 221 221 | 211 212 122 122 | 121 151 212 222",
    /* 1991 */ "121 121 121 222 | 122 112 112 122 | 125 212 112 121 | 222 121 211 212 | 122 122 152 112 | 121 221 212 212 | 112 121 221 221 | 211 232 212 221 | 211 211 212 221 | 221 121 121 221",
    /* 2001 */ "222 321 121 212 | 221 212 112 121 | 221 221 211 212 | 152 212 122 112 | 121 212 212 211 | 212 121 522 122 | 112 112 122 212 | 211 211 212 212 | 221 151 212 122 | 212 121 121 212",
    /* 2011 */ "212 212 112 121 | 216 212 112 121 | 212 212 121 212 | 121 212 125 212 | 121 121 222 122 | 112 112 122 122 | 211 232 121 222 | 121 211 212 122 | 212 121 121 212 | 212 521 121 212",
    /* 2021 */ "122 121 212 121 | 212 122 121 212 | 152 121 221 212 | 121 121 221 221 | 212 115 212 221 | 212 112 121 222 | 121 211 211 222 | 122 151 211 221 | 221 221 121 122 | 121 221 212 121",
    /* 2031 */ "215 212 212 121 | 211 212 212 212 | 121 121 522 212 | 121 121 212 221 | 212 112 112 212 | 221 214 112 122 | 221 211 211 212 | 221 212 121 121 | 221 252 121 211 | 212 212 212 121",
    /* 2041 */ "211 212 212 212 | 151 212 122 212 | 121 121 122 122",
};
// clang-format on

// Reads the rows above into one code per lunar month, index (year - 1841) * 12 + (month - 1). Runs at
// compile time: a stray character, a year without exactly twelve codes or a wrong total stops the build.
consteval std::array<int, kEntryCount> InitMonthTable()
{
    std::array<int, kEntryCount> table{};
    int count = 0;
    for (std::string_view row : kMonthCodeRows) {
        int inYear = 0;
        for (char c : row) {
            if (c == ' ')
                continue;
            if (c == '|') {
                // A throw cannot be evaluated at compile time, so reaching one turns a bad table
                // into a build error.
                if (inYear != kMonthsPerYear)
                    throw "a year of the month-code table does not hold twelve codes";
                inYear = 0;
                continue;
            }
            // The full-table test comes before the write, so a surplus code cannot land past the
            // end of the array.
            if (c < '1' || c > '6' || count == kEntryCount)
                throw "bad month code";
            table[count++] = c - '0';
            ++inYear;
        }
        // A row's last year has no "|" after it, so its twelve codes are checked here.
        if (inYear != kMonthsPerYear)
            throw "a year of the month-code table does not hold twelve codes";
    }
    if (count != kEntryCount)
        throw "the month-code table does not cover every lunar year";
    return table;
}

constexpr std::array<int, kEntryCount> kMonthCodes = InitMonthTable();

constexpr int regularDays(int code)
{
    return (code == 2 || code == 5 || code == 6) ? 30 : 29;
}

// The 0 for a code without a leap month is what yearsWithLeapMonth counts by and what lets
// lunarDateOfCount pass over it.
constexpr int leapDays(int code)
{
    switch (code) {
    case 3:
    case 5: return 29;
    case 4:
    case 6: return 30;
    default: return 0;
    }
}

// The whole span under one month number: code 4 gives 29 + 30 = 59 days. The index must lie inside
// the table.
constexpr int entryDays(int index)
{
    return regularDays(kMonthCodes[index]) + leapDays(kMonthCodes[index]);
}

// kYearStart[i]: the days of all lunar years before 1841 + i; the last element is the table's length.
consteval std::array<int, kYearCount + 1> InitYearStarts()
{
    std::array<int, kYearCount + 1> starts{};
    for (int year = 0; year < kYearCount; ++year) {
        int length = 0;
        for (int month = 0; month < kMonthsPerYear; ++month)
            length += entryDays(year * kMonthsPerYear + month);
        // The regular months of 1841 make 353 days and its leap month 30, so kYearStart[1] is 383;
        // 1842 has 354 days, so kYearStart[2] is 737.
        starts[year + 1] = starts[year] + length;
    }
    return starts;
}

constexpr std::array<int, kYearCount + 1> kYearStart = InitYearStarts();

// Catches codes that make a year too short or too long; swapping two codes within a year keeps its
// sum and passes.
consteval bool yearLengthsPlausible()
{
    for (int year = 0; year < kYearCount; ++year) {
        const int length = kYearStart[year + 1] - kYearStart[year];
        if (length < 353 || length > 385)
            return false;
    }
    return true;
}

consteval int yearsWithLeapMonth()
{
    int years = 0;
    for (int year = 0; year < kYearCount; ++year) {
        int leaps = 0;
        for (int month = 0; month < kMonthsPerYear; ++month)
            leaps += leapDays(kMonthCodes[year * kMonthsPerYear + month]) > 0 ? 1 : 0;
        // -1 can never equal the expected 75, so two leap months in one year fail the same
        // assertion as a wrong total.
        if (leaps > 1)
            return -1;
        years += leaps;
    }
    return years;
}

static_assert(yearLengthsPlausible(), "a lunar year of the table lasts less than 353 or more than 385 days");
static_assert(yearsWithLeapMonth() == 75, "the table must hold 75 leap months, at most one a year");

// Lunar 1841-01-01, the first day of the table, is Gregorian 23 January 1841. Day counts below are
// 1-based from that day.
QDate firstLunarDay()
{
    // Because this is day 1 and not day 0, Sol2Lun adds 1 to the distance and Lun2Sol takes 1 off.
    return QDate(Convlunar::kFirstLunarYear, 1, 23);
}

struct LunarDate {
    int year;
    int month;
    int day;
};

// The lunar date of a day count, or nothing when the count lies outside the table.
std::optional<LunarDate> lunarDateOfCount(qint64 count)
{
    if (count < 1 || count > kYearStart.back())
        return std::nullopt;
    // The first year whose start lies at or beyond the count is the year after the one we want.
    const auto next = std::lower_bound(kYearStart.begin() + 1, kYearStart.end(), count);
    // Count 383 finds kYearStart[1] = 383, so index 0, the last day of 1841. Count 384 finds
    // kYearStart[2] = 737, so index 1 with a rest of 1.
    const int yearIndex = int(next - kYearStart.begin()) - 1;
    int rest = int(count) - kYearStart[yearIndex];
    for (int month = 0; month < kMonthsPerYear; ++month) {
        const int code = kMonthCodes[yearIndex * kMonthsPerYear + month];
        // The rest is 1-based, hence <=. Count 90: months 1 and 2 take 29 and 30 and leave 31;
        // month 3 has code 4, its 29 regular days leave 2, which falls in the leap month:
        // 1841-3-2.
        if (rest <= regularDays(code))
            return LunarDate{Convlunar::kFirstLunarYear + yearIndex, month + 1, rest};
        rest -= regularDays(code);
        // Without a leap month this compares with 0 and cannot hold, since the rest is still at
        // least 1.
        if (rest <= leapDays(code))
            return LunarDate{Convlunar::kFirstLunarYear + yearIndex, month + 1, rest};
        rest -= leapDays(code);
    }
    return std::nullopt;  // not reached: the year's length bounds the rest
}

struct Layout {
    int value;
    bool dayFirst;
    const char* separator;
    bool twoDigits;
};

// Layout 1 must stay first, as formatDate falls back on the first entry. Values are compared
// whole, not as bits: 3 matches nothing and is written as layout 1.
constexpr Layout kLayouts[] = {
    {1, false, "-", true},    {2, false, "/", true},    {4, false, ".", true},    {8, false, "", true},   {16, false, "-", false},
    {32, false, "/", false},  {64, false, ".", false},  {128, true, "-", true},   {256, true, "/", true}, {512, true, ".", true},
    {1024, true, "-", false}, {2048, true, "/", false}, {4096, true, ".", false},
};

}  // namespace

// Raising an early year does not ensure an answer: 5 January 1700 becomes 5 January 1841, count 5
// - 23 + 1 = -17, which gives nothing.
std::optional<QString> Convlunar::Sol2Lun(int yy, int mm, int dd, int OutFormat) const
{
    // An earlier year is read as the table's first year, month and day unchanged.
    const int year = std::max(yy, kFirstLunarYear);
    if (year > kLastLunarYear || mm < 1 || mm > 12 || dd < 1)
        return std::nullopt;
    // Starting from day 1 keeps the date valid for every month; addDays carries the rest, so 30
    // February 2023 becomes 2 March 2023.
    const QDate date = QDate(year, mm, 1).addDays(qint64(dd) - 1);
    const auto lunar = lunarDateOfCount(firstLunarDay().daysTo(date) + 1);
    if (!lunar)
        return std::nullopt;
    return formatDate(lunar->year, lunar->month, lunar->day, OutFormat);
}

// Does not undo Sol2Lun for a leap month: 22 April 1841 becomes lunar 1841-3-2, which is read here
// as the regular month's second day, count 61, so 24 March 1841.
std::optional<QString> Convlunar::Lun2Sol(int yy, int mm, int dd, int OutFormat) const
{
    if (yy < kFirstLunarYear || yy > kLastLunarYear || mm < 1 || mm > kMonthsPerYear || dd < 1)
        return std::nullopt;
    const int yearIndex = yy - kFirstLunarYear;
    qint64 count = kYearStart[yearIndex];
    // The months before the given one count with their leap months.
    for (int month = 0; month < mm - 1; ++month)
        count += entryDays(yearIndex * kMonthsPerYear + month);
    // Lunar 1841-3-1 gives 0 + 29 + 30 + 1 = 60, which is 23 March 1841. Day 30 of that 29-day
    // month gives 89, the first day of its leap month.
    count += dd;
    const QDate date = firstLunarDay().addDays(count - 1);
    if (!date.isValid())
        return std::nullopt;
    return formatDate(date.year(), date.month(), date.day(), OutFormat);
}

// 1900 gives false, 2000 and 2024 give true. Neither conversion calls this, as QDate counts the
// Gregorian leap days.
bool Convlunar::IsYoon(int ChkYear)
{
    return ChkYear % 4 == 0 && (ChkYear % 100 != 0 || ChkYear % 400 == 0);
}

QString Convlunar::formatDate(int year, int month, int day, int outFormat) const
{
    // If OutputFormat() was itself set to 0, wanted stays 0, matches no entry and ends at layout
    // 1.
    const int wanted = outFormat == 0 ? m_outputFormat : outFormat;
    const Layout* layout =
        std::find_if(std::begin(kLayouts), std::end(kLayouts), [wanted](const Layout& l) { return l.value == wanted; });
    if (layout == std::end(kLayouts))
        layout = &kLayouts[0];

    // 5 February 2024 is "2024-02-05" in layout 1, "2024-2-5" in 16 and "5-2-2024" in 1024.
    const auto part = [layout](int value) {
        return layout->twoDigits ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')) : QString::number(value);
    };
    const QString separator = QString::fromLatin1(layout->separator);
    const QString yearText = QString::number(year);
    return layout->dayFirst ? part(day) + separator + part(month) + separator + yearText
                            : yearText + separator + part(month) + separator + part(day);
}
