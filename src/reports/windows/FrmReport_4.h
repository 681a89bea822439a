#pragma once
#include "reports/windows/ReportWindow.h"

class DUDateAdv;
class DUText;

/// "경차량 현황": the company's vehicles with purchase, depreciation, insurance and premiums, and the
/// site where each stood at the reference date (VehicleStatus).
///
/// Filters: the reference date mbDate "기준일자 :" (today at load) and the text txtSelect "차량번호 :"
/// that the vehicle number or the goods name must contain. The report queries once when it opens; an
/// empty result shows "검색된 결과가 없습니다." only when the query was asked for, not at the opening.
class FrmReport_4 final : public ReportWindow {
    Q_OBJECT
public:
    explicit FrmReport_4(QWidget* parent = nullptr);

    DUDateAdv& mbDate() const { return *m_mbDate; }
    DUText& txtSelect() const { return *m_txtSelect; }

    /// The floating message of an empty result.
    static const QString& noResultText();

protected:
    void InitReportSheet() override;
    void InitFilter() override;
    void afterLoad() override;
    void runReport() override;

private:
    DUDateAdv* m_mbDate = nullptr;
    DUText* m_txtSelect = nullptr;
    bool m_loading = false;
};
