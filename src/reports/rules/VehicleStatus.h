#pragma once
#include <QString>
#include <vector>

#include "reports/rows/ReportTable.h"

class ReportProgress;
class VehicleSource;

/// The light-vehicle status ("경차량 현황"): the company's vehicles, one row each, with purchase,
/// depreciation, insurance and premiums, and the site where each one stood at a reference date.
namespace VehicleStatus {

/// The 19 columns: the goods key (hidden), the vehicle's fields, a blank column, the site and its in-date,
/// the insurance, the four premiums, accident, agency and remark.
const std::vector<ReportColumn>& columns();

/// The rows of the vehicles whose number or goods name contains the text, by purchase date; the site
/// columns show the latest arrival on or before the reference date (empty when there is none, when it
/// was at the site "없음" or when the date is empty). One progress step per vehicle, titled
/// progressTitle. The vehicles and their arrivals are read from one committed state of the database
/// (db/DBReadRun.h). A failing read throws its AppError.
ReportTable run(const QString& filterText, const QString& referenceDate, VehicleSource& source, ReportProgress& progress,
                const QString& progressTitle);

}  // namespace VehicleStatus
