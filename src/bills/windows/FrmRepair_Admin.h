#pragma once
#include "bills/repo/RepairRepo.h"
#include "shell/ListWindow.h"

class DUTerm;
class DUText;
class QCheckBox;
class QComboBox;

/// The repair list "물품 이력 관리" (`FrmRepair_Admin`): the repairs of the user's business place whose
/// goods item and repair firm exist, filtered by the start date's period (or not, "기간무시"), by state
/// ("이력구분": every repair, those under way, the finished ones) and by a text the goods name contains,
/// with the total of the listed prices ("총합계금액"). It adds and edits repairs through its dialog
/// (FrmRepair_Sub), deletes them itself, prints and exports the grid.
///
/// Grid spList, 11 columns: 1 the key, 2 완료여부, 3 the goods key, 4 goods code, 5 goods name, 6 the
/// firm's key, 7 firm name, 8 start date, 9 end date, 10 price (number), 11 person; 1, 3 and 6 hidden.
class FrmRepair_Admin final : public ListWindow {
    Q_OBJECT
public:
    explicit FrmRepair_Admin(QWidget* parent = nullptr);

    /// Shows a saved repair (appended for UpdateModeNew, over the active row otherwise), and the total.
    void SyncUpdate(qint32 eUpdateMode, qint64 nCode) override;
    /// 조회: the query, then the total.
    void RefreshList() override;
    /// 삭제: the delete of the active row's repair, then the total.
    void RecDelete() override;

    /// The conditions the filter boxes give the next query.
    RepairRepo::ListFilter filter() const;

protected:
    void designSheet() override;

private:
    void buildFilterControls();
    void ShowPriceSum();

    DUTerm* m_mbDate = nullptr;
    QCheckBox* m_chkTerm = nullptr;
    QComboBox* m_cmbSelect = nullptr;
    DUText* m_txtInput = nullptr;
    DUText* m_txtPriceSum = nullptr;
};
