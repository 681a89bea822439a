#pragma once
#include "calc/rules/UsageFeeStatement.h"
#include "reports/windows/ReportWindow.h"

class QComboBox;
class ReportPeriodFilter;

/// "사용료 징구내역서": for a month, each site and partner-firm pair's usage fees per goods class, in the
/// month and from January 1, with row totals and three total rows (UsageFeeCollection).
///
/// Filters: the year and month lists and the class choice cmbSelect_2 "물품분류 :" ("모두보기", "자재",
/// "장비", "차량"). Every query rebuilds the class columns under two header rows (the class over its
/// "당  월" and "누  계", then "계"); the four location columns stay in place when the grid scrolls
/// sideways, the site and partner keys hidden.
class FrmReport_5 final : public ReportWindow {
    Q_OBJECT
public:
    /// makeCalculator makes the usage-fee statement calculator of each run (the program's by default).
    explicit FrmReport_5(UsageFeeStatementFactory makeCalculator = {}, QWidget* parent = nullptr);

    QComboBox& classChoice() const { return *m_cmbClass; }

protected:
    void InitReportSheet() override;
    void InitFilter() override;
    void runReport() override;

private:
    UsageFeeStatementFactory m_makeCalculator;
    ReportPeriodFilter* m_period = nullptr;
    QComboBox* m_cmbClass = nullptr;
};
