#pragma once
#include "calc/rules/FrmCalculation_2.h"
#include "reports/windows/ReportWindow.h"

class DUText;
class QComboBox;
class ReportPeriodFilter;

/// "장비사용료 손익대비표": each goods item's usage fee beside its depreciation and its costs per cost
/// kind, a month row and a year row ("연간누계") per item, and a totals pair (FeeComparison). Filters:
/// the year and month lists, the class list cmbCheck "물품분류 :" ("모두보기" and the goods classes) and
/// the name box txtSelect "물품명 :" (part of a name, taken literally). The pairs are numbered in the
/// joined row headers; the goods cells are joined across each pair, the names merged down column 2.
class FrmReport_8 final : public ReportWindow {
    Q_OBJECT
public:
    explicit FrmReport_8(EquipmentFeesFactory makeFees = MakeEquipmentFees, QWidget* parent = nullptr);

    /// The floating message when no goods match.
    static const QString& noGoodsText();

protected:
    void InitReportSheet() override;
    void InitFilter() override;
    void runReport() override;

private:
    EquipmentFeesFactory m_makeFees;
    ReportPeriodFilter* m_period = nullptr;
    QComboBox* m_cmbCheck = nullptr;
    DUText* m_txtSelect = nullptr;
};
