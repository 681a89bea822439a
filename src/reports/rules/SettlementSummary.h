#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "reports/rows/ReportTable.h"

class ReportProgress;
class SettlementSource;
struct SettlementRow;

/// The settlement summary of one site and partner firm for a month ("정산집계표"): every batch of
/// marked goods delivered to the location up to the month's end and still there during the month, with
/// its days of use and fee, computed by the usage-fee settlement, and a total row that sums the fees.
namespace SettlementSummary {

/// What the report's filters ask for.
struct Query {
    qint64 siteCode = 0;
    qint64 clientCode = 0;
    int year = 0;
    int month = 0;
    /// "전체", "자재" or "장비".
    QString classChoice;
};

/// The goods classes a class choice admits: "전체" none (no filter), "자재" "자 재", "장비" the five
/// equipment classes; any other choice admits its own text only.
QStringList classNamesOf(const QString& classChoice);

/// The report's 17 columns: the goods key (hidden), the goods, the batch and its fee.
const std::vector<ReportColumn>& columns();

/// The report's rows for the settlement's batches, in their order, and after them, when there is at
/// least one, the total row: "[합  계]" in column 4 and the plain sum of the fees in column 16, painted
/// RGB(224, 240, 224).
ReportTable tableOf(const std::vector<SettlementRow>& rows);

/// Runs the settlement for the query over the source and returns the report's rows. Each of its three
/// steps shows its progress titled progressTitle. Its reads are of one committed state of the database
/// (db/DBReadRun.h), read again when another PC saved between them. A failing read throws its AppError
/// (no rows then).
ReportTable run(const Query& query, SettlementSource& source, ReportProgress& progress, const QString& progressTitle);

/// The print title: "2011년 03월 장비 정산집계표" for March 2011, the choice "장비" and the caption.
QString printTitle(const QString& yearText, const QString& monthText, const QString& classChoice, const QString& caption);
/// The print's left header: "site - client", or the site alone when the client is the record "거래처 X",
/// which stands for no partner firm.
QString printHeadLeft(const QString& siteName, const QString& clientName);

/// The colour of the total row (RGB(224, 240, 224)).
inline constexpr quint32 kTotalRowColour = 14741728;

}  // namespace SettlementSummary
