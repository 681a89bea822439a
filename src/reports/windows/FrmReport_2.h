#pragma once
#include "reports/rules/InOutSummary.h"
#include "reports/windows/ReportWindow.h"

class DUText;
class SpreadGrid;
class QCheckBox;
class QRadioButton;

/// "입,출고 집계표": per goods name and standard, what reached one site and partner firm ("투입") or left
/// it ("환수"), date by date, on the report frame (InOutSummary computes it).
///
/// Filters: the site and partner-firm pair " 현 장 명" and " 거 래 처", the goods-name text txtInput_2
/// "상품명:" (contained literally), the views optSelect_0 "투입" and optSelect_1 "환수" and the hidden
/// box chkDisregard "기간무시", which no step reads. The chosen view is kept under the window's name, key
/// "투입환수" ("0" or "1"; any other stored value opens the "투입" view), chkDisregard under "Config",
/// "FRMREPORT_2_CHKDISREGARD" (on by default); both are written whenever they change, also at load.
///
/// The query refuses with "현장이나 거래처가 정상적으로 입력되지 않았습니다." (focus to the site box) or
/// "투입, 환수가 선택되지 않았습니다."; the grid keeps what it shows. Otherwise the grid is rebuilt from
/// its two frozen columns "품    명" and "규    격": "투입" with 2 header rows, a column per date under
/// "투 입 일 자" (an empty date headed " ") and "투 입 계"; "환수" with 3 header rows, a "사용가" and
/// "불량" pair per date under "환 수 일 자", "환 수 계" and "잔    량". The totals are row formulas. No
/// date at all shows the floating message "검색된 결과가 없습니다.". The active row stays when the new
/// result has it, else row 1 of the same column.
class FrmReport_2 final : public ReportWindow {
    Q_OBJECT
public:
    explicit FrmReport_2(QWidget* parent = nullptr);

    static const QString& notChosenText();
    static const QString& noViewText();
    static const QString& noResultText();

    /// The settings key of the view, in the section of the window's name.
    static const QString& viewKey();
    /// The settings key of chkDisregard, in the section "Config".
    QString disregardKey() const;

    /// The window's grid steps on a grid of its own: the design at load; the grid of a query before
    /// anything is read (emptied to its two frozen columns, the header layout of the view); a result
    /// written into a grid so prepared (date and total columns, goods rows, number cells, row totals and
    /// the remaining quantity).
    static void DesignSheet(SpreadGrid& grid);
    static void PrepareSheet(SpreadGrid& grid, InOutSummary::View view);
    static void ShowResult(SpreadGrid& grid, const InOutSummary::Result& result, InOutSummary::View view);

protected:
    void InitReportSheet() override;
    void InitFilter() override;
    void afterLoad() override;
    bool queryRefused() override;
    void runReport() override;
    void placeActiveCell(int keptCol, int keptRow) override;

private:
    void optSelect_Click(int index);

    DUText* m_txtName = nullptr;
    QRadioButton* m_optSelect[2] = {};
    QCheckBox* m_chkDisregard = nullptr;
};
