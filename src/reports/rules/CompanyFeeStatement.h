#pragma once
#include <QString>
#include <vector>

#include "calc/rules/UsageFeeStatement.h"
#include "reports/rows/ReportTable.h"

class FeeStatementSource;
class ReportProgress;

/// The usage-fee collection statement per company ("업체별 사용료 징구내역서"): for a month, one line per
/// batch that carries a fee, for every partner firm at every site, with a subtotal after each location
/// that has lines and the grand total last. The lines come from the usage-fee statement calculator, run
/// once per location over every class.
namespace CompanyFeeStatement {

/// The 11 columns: partner key (hidden) and name, site key (hidden) and name, the six figures of a line
/// and the remark.
const std::vector<ReportColumn>& columns();
/// The top header over the six figures of a line (columns 5 to 10).
inline const QString kFiguresHeader = QStringLiteral("자재, 장비 사용료");
inline const QString kSubtotal = QStringLiteral("소  계");
inline const QString kGrandTotal = QStringLiteral("업체별 사용료 총계");

/// What a run found: the rows, and whether there was any location at all.
struct Result {
    ReportTable table;
    bool noLocation = true;
};

/// Reads the locations (partner firms by name, then sites) and runs a fresh calculator per location.
/// No location: no rows. Otherwise the lines, the subtotals and the grand total, the last row. One
/// progress step per location, titled progressTitle. A failing read throws its AppError, a failing
/// calculator run the calculator's failure.
Result run(int year, int month, FeeStatementSource& source, const UsageFeeStatementFactory& makeCalculator,
           ReportProgress& progress, const QString& progressTitle);

}  // namespace CompanyFeeStatement
