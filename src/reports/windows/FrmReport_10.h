#pragma once
#include "calc/rules/FrmCalculation_5.h"
#include "reports/windows/ReportWindow.h"

class ReportPeriodFilter;

/// "업무 실적 보고": the month's performance in millions of won on the report frame (WorkPerformance):
/// four blocks of 장비, 자재, 기타 and 계 (the month two before the chosen one, the month before, the
/// chosen month, the year), rows 사 용 료(A), 운영비용(B), 차    액(C) and the ratio B / A (%) as one
/// text per block. Filters: the year and month lists.
class FrmReport_10 final : public ReportWindow {
    Q_OBJECT
public:
    /// The performance calculator comes from make (the program's own by default).
    explicit FrmReport_10(PerformanceFiguresFactory make = MakePerformanceFigures, QWidget* parent = nullptr);

protected:
    void InitReportSheet() override;
    void InitFilter() override;
    void runReport() override;

private:
    PerformanceFiguresFactory m_make;
    ReportPeriodFilter* m_period = nullptr;
};
