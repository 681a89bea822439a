#pragma once
#include "reports/windows/ReportWindow.h"

class ReportPeriodFilter;

/// "원가내역 및 매출액": the centre's costs against its sales for a year and month on the report frame
/// (CostSalesReport). Filters: the year and month lists (the current month at load). The query sets the
/// headers of the month and year-to-date columns from the lists and fills the grid; the print hides the
/// row numbers while the preview is open.
class FrmReport_7 final : public ReportWindow {
    Q_OBJECT
public:
    explicit FrmReport_7(QWidget* parent = nullptr);

    void PrintReport() override;

protected:
    void InitReportSheet() override;
    void InitFilter() override;
    void runReport() override;

private:
    ReportPeriodFilter* m_period = nullptr;
};
