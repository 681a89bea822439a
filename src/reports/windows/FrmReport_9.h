#pragma once
#include "calc/rules/FrmCalculation_2.h"
#include "calc/rules/FrmCalculation_3.h"
#include "reports/windows/ReportWindow.h"

class ReportPeriodFilter;

/// "손익 분석": the profit and loss matrix of a month and of the year to it on the report frame
/// (ProfitLossAnalysis): ten rows under three row-header columns (매출액(수입), the cost rows under
/// 매출원가, 매출이익) by 장비.차량, 자    재, 부동산.매각 and 합    계 of the month and of the year.
/// Filters: the year and month lists.
class FrmReport_9 final : public ReportWindow {
    Q_OBJECT
public:
    /// The fee and depreciation calculators come from the factories (the program's own by default).
    explicit FrmReport_9(EquipmentFeesFactory makeFees = MakeEquipmentFees, DepreciationFactory makeDepreciation = MakeDepreciation,
                         QWidget* parent = nullptr);

protected:
    void InitReportSheet() override;
    void InitFilter() override;
    void runReport() override;

private:
    EquipmentFeesFactory m_makeFees;
    DepreciationFactory m_makeDepreciation;
    ReportPeriodFilter* m_period = nullptr;
};
