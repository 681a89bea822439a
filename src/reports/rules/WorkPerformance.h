#pragma once
#include <QString>
#include <QStringList>
#include <array>

#include "calc/rules/FrmCalculation_5.h"

class ReportProgress;

/// The work performance report "업무 실적 보고" of a year Y and month M: revenue (사 용 료), operating
/// cost (운영비용) and their difference (차    액) in whole millions of won, split into 장비, 자재, 기타
/// and 계, for the month two before M, the month before, M itself and the year to M, and the ratio of
/// cost to revenue per block. Every figure comes from a run of the performance calculator.
namespace WorkPerformance {

/// "2024년 05월".
QString periodLabel(int year, int month);
/// The four block headings for Y and M: the two months before (across the year boundary), M, and
/// "누 계(01월~05월)".
QStringList blockHeadings(int year, int month);

/// The ratio text of a block: "0%" when either sum is 0, else B / A × 100 rounded to one decimal with
/// halves away from zero, without trailing zeros ("75%", "33.3%", "12.3%").
QString ratioText(qint64 revenue, qint64 cost);

/// The figures: rows 0 to 2 (revenue, cost, difference), columns 0 to 15 (four blocks of 장비, 자재,
/// 기타, 계), and one ratio text per block.
struct Result {
    std::array<std::array<qint64, 16>, 3> cells{};
    std::array<QString, 4> ratios;
};

/// The steps of the report's progress: one per figure written (12 + 12 + 24) and one per ratio; the
/// progress is announced with this count, so that it reaches its end.
inline constexpr int kProgressSteps = 52;

/// Runs the calculator three times: for the month two before M and the month before (month figures),
/// then for M with the year figures. A calculator that fails stops the report: its failure is thrown as
/// AppError and nothing is returned.
Result run(int year, int month, const PerformanceFiguresFactory& make, ReportProgress& progress, const QString& progressTitle);

}  // namespace WorkPerformance
