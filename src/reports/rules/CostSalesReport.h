#pragma once
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "reports/rows/ReportTable.h"

class ReportProgress;

/// The cost and sales report "원가내역 및 매출액" of a year Y and month M: the cash book's costs by
/// category and item (the cost records of the second goods register added to the item of the same name)
/// and its sales by item, each with the amounts of the previous month, the month, the previous year and
/// the year to date and two rise rates; subtotals per category, the cost total, the sales total and the
/// profit.
namespace CostSalesReport {

/// The four periods of the report.
enum class Period { Month = 1, PrevMonth = 2, YearToDate = 3, PrevYear = 4 };

/// First and last day of a period as "yyyy-mm-dd".
struct Range {
    QString from;
    QString to;
};
/// The period's days for the year and month: the month M, the month before it (December of Y − 1 for
/// January), January 1 to the end of M, the whole of Y − 1. Nullopt for a number outside 1 to 4.
std::optional<Range> GetPeriodRange(int period, int year, int month);

/// The run-time headers of the month and year-to-date columns: "2024년 05월" and "2024년 누계(1~05월)"
/// for the list texts "2024" and "05".
QString monthHeader(const QString& yearText, const QString& monthText);
QString yearToDateHeader(const QString& yearText, const QString& monthText);

/// The rise rate of a current amount against an earlier one in per cent, on the current amount as base:
/// (current − earlier) ÷ current × 100; 0 when either is 0.
double riseRate(double earlier, double current);

/// One line of the report as it is built: the key in the hidden column 1, the item or total label in
/// column 2, the amounts of columns 3, 4, 6 and 7 (empty: no entry), the rates of columns 5 and 8.
struct Line {
    QString key;
    QString name;
    /// Previous month, month, previous year, year to date.
    std::array<std::optional<double>, 4> amounts;
    double monthRate = 0;
    double yearRate = 0;
    bool rated = false;
};

/// The report's lines for Y and M, read through CostSalesRepo in the report's order of steps, from one
/// committed state of the database (db/DBReadRun.h). A failing read throws its AppError.
std::vector<Line> build(int year, int month, ReportProgress* progress = nullptr, const QString& progressTitle = {});

/// The report's eight columns as designed: key (hidden), item, 전달, 이번달, 전월 대비상승률, 전년, 이번년,
/// 전년 대비상승률.
const std::vector<ReportColumn>& columns();

/// The lines as report rows: category and header rows grey and merged across the row from the hidden
/// column 1, total rows light green; the amounts unrounded, empty amounts empty.
ReportTable tableOf(const std::vector<Line>& lines);

inline constexpr quint32 kGrey = 224 + 256 * 224 + 65536 * 224;
inline constexpr quint32 kLightGreen = 224 + 256 * 255 + 65536 * 224;

}  // namespace CostSalesReport
