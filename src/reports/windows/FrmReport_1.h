#pragma once
#include "reports/windows/ReportWindow.h"

class QComboBox;
class ReportPeriodFilter;

/// "정산집계표": the monthly usage-fee settlement of one site and partner firm on the report frame.
///
/// Filters: the year and month lists (the current month at load), the class choice cmbCheck "물품분류 :"
/// ("전체", "자재", "장비"; "전체" at load) and the site and partner-firm pair "현장명 :" and
/// "협력업체 :". The query refuses with "현장명이나 협력업체가 정상적으로 입력되지 않았습니다." while
/// either is not chosen (the grid keeps what it shows); otherwise it lists the location's batches of the
/// month with their fees and a total row (SettlementSummary). The print takes as title the year, month,
/// class choice and caption ("2011년 03월 장비 정산집계표") and as left header the site and partner firm
/// as the boxes read at the moment of printing.
class FrmReport_1 final : public ReportWindow {
    Q_OBJECT
public:
    explicit FrmReport_1(QWidget* parent = nullptr);

    /// The text of the refusal.
    static const QString& notChosenText();

protected:
    void InitReportSheet() override;
    void InitFilter() override;
    bool queryRefused() override;
    void runReport() override;
    QString printTitle() const override;
    QString printHeadLeft() const override;

private:
    ReportPeriodFilter* m_period = nullptr;
    QComboBox* m_cmbCheck = nullptr;
};
