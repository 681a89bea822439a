#pragma once
#include <QString>
#include <array>

#include "calc/rules/FrmCalculation_2.h"
#include "calc/rules/FrmCalculation_3.h"

class ReportProgress;

/// The profit and loss analysis "손익 분석" of a year Y and month M: a matrix of 10 rows (sales,
/// depreciation, site labour, office labour, management, repairs, materials, fuel, the cost total, the
/// gross profit) by 8 columns (장비.차량, 자    재, 부동산.매각, 합    계 of the month, then of the
/// year from January 1 to the end of M), in won.
namespace ProfitLossAnalysis {

/// The goods classes that count as equipment and vehicles; every other class is materials.
bool isEquipmentClass(const QString& className);

/// The equipment and vehicles share of a split cost total: half of it rounded to whole won with halves
/// to the even neighbour; the materials share is total − this, so the two always add up to the total.
double equipmentShare(double total);

/// The upper headings for the list texts: "2024년 05월" and "누 계(2024년 01월 ~ 05월)".
QString monthHeading(const QString& yearText, const QString& monthText);
QString cumulativeHeading(const QString& yearText, const QString& monthText);

/// Rows 1 to 10 by columns 1 to 8, addressed from 0.
using Matrix = std::array<std::array<double, 8>, 10>;

/// Computes the matrix: the fees of every goods class for the month and the year to M (one fee run per
/// class and period), the depreciation of the classes for M and January to M (one run), and the sums
/// of the cash book and the cost records. A failing calculator or read throws its AppError.
Matrix run(int year, int month, const EquipmentFeesFactory& makeFees, const DepreciationFactory& makeDepreciation,
           ReportProgress& progress, const QString& progressTitle);

}  // namespace ProfitLossAnalysis
