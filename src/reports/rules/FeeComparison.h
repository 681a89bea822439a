#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "calc/rules/FrmCalculation_2.h"

class ReportProgress;

/// The equipment usage-fee comparison "장비사용료 손익대비표" of a year Y and month M: for each goods item
/// a month row and a year row ("연간누계") with its purchase, book value, depreciation, usage fee and
/// the costs of each cost kind, and a totals pair ("소  계" over the month rows, "[합  계]" over the
/// year rows).
namespace FeeComparison {

/// The year-row depreciation: the monthly amount for each month from January to M − 1 of Y that is one
/// of the item's 60 months (the month of its buy date and the 59 after it); 0 without a buy date.
double yearDepreciation(const QString& buyDate, double monthly, int year, int month);

/// One line of the report; amounts as doubles, costs per cost kind in the order of kinds (empty: none).
struct Line {
    qint64 code = 0;
    QString name, stand, buyDate, carNumber;
    double price = 0, bookValue = 0, monthly = 0, balance = 0;
    double fee = 0;
    double depreciation = 0;
    std::vector<std::optional<double>> costs;
    bool yearRow = false;
};

struct Result {
    QStringList kinds;
    /// 2n item lines (month, year), then the totals pair.
    std::vector<Line> lines;
    /// True when no goods matched.
    bool noGoods = false;
};

/// Computes the report for the class filter ("모두보기" all) and the name text (taken literally): two fee
/// runs (January to December of Y, then M), two grouped cost reads. A failing read or run throws its
/// AppError.
Result run(int year, int month, const QString& classFilter, const QString& nameText, const EquipmentFeesFactory& makeFees,
           ReportProgress& progress, const QString& progressTitle);

}  // namespace FeeComparison
