#pragma once
#include "shell/EditDialog.h"

class chameleonButton;

/// The client edit window "거래처 관리": one row of `client`, new or existing. Opened by the client
/// list and the client search window (each its own instance), and by the voucher and repair dialogs for
/// a client their lookup did not find (the typed name then fills 상호명). A save tells the list and the
/// search window by SyncUpdate, the voucher and repair dialogs by InputData.
///
/// Fields txtData(0..13): 상호명, 사업장번호, 대표자명, 업태, 종목, 전화번호1-3, 팩스, 우편번호, 주소,
/// 상세주소, 약칭, 담당직원, and the note txtBigo. Only 상호명 is required ("0" counts as a name); two
/// clients may share a name or a business number. A business number is checked when its box is left
/// and then shown as "000-00-00000". A changed zip code empties the address; Enter in the zip box (with
/// no address yet) or the button beside it looks the address up.
///
/// As an InputData target it takes an employee chosen in a user window into 담당직원.
class FrmClient_Sub final : public EditDialog, public InputDataTarget {
    Q_OBJECT
public:
    explicit FrmClient_Sub(QWidget* parent = nullptr);

    /// From FrmUser_Sub or FrmUser_Search only: 담당직원 takes the name and its Tag the key.
    void InputData(QWidget* frmTemp, qint64 nCode, const QString& sName, const QString& sStand) override;

protected:
    void SetMaxLengths() override;
    void DispRec(qint64 key) override;
    bool CheckFields() override;
    SaveOutcome SaveRecord() override;
    QString NameText() const override;
    QWidget* FirstField() const override;
    void TakeName(const QString& sName) override;

private:
    void buildFields();
    void connectFields();
    void serialLeft();
    void zipKeyPress(int& keyAscii);

    chameleonButton* m_btnCharge = nullptr;
};
