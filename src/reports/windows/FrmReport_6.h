#pragma once
#include "calc/rules/UsageFeeStatement.h"
#include "reports/windows/ReportWindow.h"

class ReportPeriodFilter;

/// "업체별 사용료 징구내역서": for a month, the usage-fee lines of every partner firm at every site, with
/// a subtotal per location and the grand total (CompanyFeeStatement). Filters: the year and month lists.
/// The partner and site names stand once beside their lines (equal neighbours merge). Without any
/// location the query shows "검색된 결과가 없습니다.".
class FrmReport_6 final : public ReportWindow {
    Q_OBJECT
public:
    /// makeCalculator makes the usage-fee statement calculator of each run (the program's by default).
    explicit FrmReport_6(UsageFeeStatementFactory makeCalculator = {}, QWidget* parent = nullptr);

    static const QString& noResultText();

protected:
    void InitReportSheet() override;
    void InitFilter() override;
    void runReport() override;

private:
    UsageFeeStatementFactory m_makeCalculator;
    ReportPeriodFilter* m_period = nullptr;
};
