#pragma once
#include "goods/repo/ProductInfoRepo.h"
#include "shell/ListWindow.h"
#include "shell/WindowCalls.h"

class DUTerm;
class DUText;
class QCheckBox;
class QComboBox;

/// The cost record list "물품 관리 II" (`FrmProdInfo_Admin`): the dated cost records of the second goods
/// register, of every business place, filtered by registration period (or not, "기간무시"), cost kind
/// and goods item, with the total of the listed amounts ("총합계금액"). It adds and edits records through
/// its edit dialog (FrmProdInfo_Sub), deletes them itself, prints and exports the grid.
///
/// The list stays empty until the first query (F5). The cost-kind list is filled when the window opens:
/// a kind used for the first time shows after the window is opened again. The goods box looks goods up
/// on Enter (one match is taken at once, several show the goods picker); the picked item narrows the
/// next query to that item, and any change of the box's text drops it again.
///
/// Grid spList, 10 columns: 1 the record's key and 2 the goods key (both hidden), goods name, standard,
/// vehicle number, cost kind, date, amount, depreciation switch, remarks.
class FrmProdInfo_Admin final : public ListWindow, public InputDataTarget {
    Q_OBJECT
public:
    explicit FrmProdInfo_Admin(QWidget* parent = nullptr);

    /// Shows a saved record in the grid (appended for UpdateModeNew, over the active row otherwise),
    /// whether or not it meets the filters, and the new total.
    void SyncUpdate(qint32 eUpdateMode, qint64 nCode) override;
    /// The goods picked by the goods picker or saved by the goods dialog (FrmProduct_Search,
    /// FrmProduct_Sub): their name into the goods box, then their key into its Tag. Other callers are
    /// ignored.
    void InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString& sStand) override;

    /// 삭제: the delete of the active row's record, then the total.
    void RecDelete() override;

    /// The conditions the boxes give the next query.
    ProductInfoRepo::ListFilter filter() const;

protected:
    void designSheet() override;
    /// The total of the rows 조회 has listed, on screen before its "nothing found" message.
    void listRefreshed() override;

private:
    void buildFilterControls();
    void ShowPriceSum();
    void FillCheckCombo();
    void SelectComboText(const QString& text);
    void InitFilter();

    DUTerm* m_mbDate = nullptr;
    QCheckBox* m_chkTerm = nullptr;
    QComboBox* m_cmbSelect = nullptr;
    DUText* m_txtInput = nullptr;
    DUText* m_txtPriceSum = nullptr;
};
