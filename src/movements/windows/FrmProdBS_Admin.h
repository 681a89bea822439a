#pragma once
#include "movements/windows/MovementListWindow.h"

class DUText;
class QComboBox;

/// The purchase and sale list "매입, 매출 관리": the purchases ("매입") and sales ("매출") of every
/// business place, filtered by the kind `cmbSelect` ("전체", "매입", "매출") and the goods name
/// `txtInput`, queried when the window opens and at each 조회 (an empty result shows no message). The
/// location names after a query are those of the logged-in user's business place only; after a save
/// (SyncUpdate) those of any. 추가 and 수정 open the purchase and sale entry dialog registered with
/// MovementDialogs; while none is registered they are disabled.
class FrmProdBS_Admin final : public MovementListWindow {
    Q_OBJECT
public:
    explicit FrmProdBS_Admin(QWidget* parent = nullptr);

protected:
    void designSheet() override;

private:
    QComboBox* cmbSelect = nullptr;
    DUText* txtInput = nullptr;
};
