#pragma once
#include "movements/repo/MovementListRepo.h"
#include "movements/windows/MovementListWindow.h"

class DUTerm;
class DUText;
class QCheckBox;
class QComboBox;
class SSPanel;
class chameleonButton;

/// The movement list "입고, 출고 관리": the stock-ins and stock-outs of every business place, filtered
/// by a period of 투입일자 (`mbTerm`, unless `chkTerm` "기간무시"), the kind `cmbSelect` ("전체",
/// "입고", "출고"), the goods name `txtInput` and the names of the four location parts
/// `txtSelect_0..3` (반출현장, 반출업체, 반입현장, 반입업체). The grid stays empty until the first 조회,
/// and an empty result shows no message. 추가 and 수정 open the stock entry dialog FrmProdMove_Sub,
/// whose saves come back through SyncUpdate. "정보변경" asks and then opens the batch change of fee
/// terms (MovementDialogs::feeTermChange); it is disabled while none is registered. The "기간무시" box
/// is kept per user in the settings store (section "FrmProdMove_Admin", key "기간무시").
class FrmProdMove_Admin final : public MovementListWindow {
    Q_OBJECT
public:
    explicit FrmProdMove_Admin(QWidget* parent = nullptr);

    /// The filters as the controls hold them now.
    MovementListRepo::StockMoveFilter Filter() const;

    /// "정보변경": the warning, then the batch change of fee terms unless the answer is No.
    void InfoChange();

protected:
    void designSheet() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFilters();

    DUTerm* mbTerm = nullptr;
    QCheckBox* chkTerm = nullptr;
    QComboBox* cmbSelect = nullptr;
    DUText* txtInput = nullptr;
    DUText* txtSelect[4] = {};
    SSPanel* pnlTop1 = nullptr;
    chameleonButton* btnInfoChange = nullptr;
};
