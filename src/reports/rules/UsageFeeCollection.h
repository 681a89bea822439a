#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "calc/rules/UsageFeeStatement.h"
#include "reports/repo/FeeStatementRepo.h"
#include "reports/rows/ReportTable.h"

class ReportProgress;

/// The usage-fee collection statement ("사용료 징구내역서"): for a month, what each site and partner-firm
/// pair owes per goods class, in the month ("당  월") and from January 1 to the month's end ("누  계"), as
/// the usage-fee statement calculator computes them, with row totals ("계") and three total rows.
namespace UsageFeeCollection {

/// The class choices in the order of the list: "모두보기", "자재", "장비", "차량".
const QStringList& choices();
/// The classes a choice admits in the class query (none for "모두보기": every class).
QStringList classFilter(const QString& choice);
/// The class argument the calculator takes for a choice: "모두보기", "자 재", the four equipment classes
/// joined by "', '", or "경차량".
QString classArgument(const QString& choice);

/// One pair's row: the month and cumulative fee of each class, in the order of the classes.
struct LocationFees {
    FeeLocation location;
    std::vector<double> month;
    std::vector<double> cumulative;
    double monthTotal() const;
    double cumulativeTotal() const;
};

/// The whole statement: the classes found and the rows of the pairs (none when no class was found, in
/// which case no pair was read).
struct Statement {
    QStringList classes;
    std::vector<LocationFees> rows;
};

/// What a query asks for.
struct Query {
    QString choice;
    int year = 0;
    int month = 0;
};

/// Reads the classes and the pairs and runs a fresh calculator twice per pair (the month, then
/// cumulative). One progress step per pair, titled progressTitle. A failing read throws its AppError; a
/// failing calculator run throws the calculator's failure.
Statement run(const Query& query, FeeStatementSource& source, const UsageFeeStatementFactory& makeCalculator,
              ReportProgress& progress, const QString& progressTitle);

/// The labels of the three total rows.
inline const QStringList kTotalLabels{QStringLiteral("[ 비협력계 ]"), QStringLiteral("[ 협 력 계 ]"),
                                      QStringLiteral("[ 총    계 ]")};
/// The partner that stands for none: its cell stays empty.
inline const QString kNoPartner = QStringLiteral("거래처 X");

/// The grid's columns: the four location columns (site and partner keys hidden), then "당  월" and
/// "누  계" per class and the "계" pair as number columns; 4 columns without a class.
std::vector<ReportColumn> columns(const QStringList& classes);
/// The rows: one per pair (the partner "거래처 X" shown empty), then, when there is a pair, the totals
/// of the pairs without a partner, with one, and of all.
ReportTable tableOf(const Statement& statement);

}  // namespace UsageFeeCollection
