#pragma once
#include "shell/EditDialog.h"

class chameleonButton;

/// The business place dialog "사업장 정보 관리": the one `office` row of the logged-in user's business
/// place, opened by the main window's "사업장 정보" always in edit mode (SetFormMode(UpdateModeEdit, main
/// window, g_nOfficeCode)). Nobody is told of a save.
///
/// Fields txtData(0..11): trade name, business number, representative, business type, item, three
/// telephones, fax, zip code, address, detail; the remarks txtBigo. Every field is free text and none is
/// required. The business number is checked when its box is left (an invalid one keeps the focus, a
/// valid one is shown as "000-00-00000"); the save does not check it again. A changed zip code empties
/// the address, and Enter in the zip box (with no address yet) or the button beside it looks the
/// address up. A business place that is not there opens empty and cannot be saved: nothing is created.
class FrmOffice_Sub final : public EditDialog {
    Q_OBJECT
public:
    explicit FrmOffice_Sub(QWidget* parent = nullptr);

protected:
    void SetMaxLengths() override;
    void DispRec(qint64 key) override;
    SaveOutcome SaveRecord() override;
    QString NameText() const override;
    QWidget* FirstField() const override;

private:
    void buildFields();
    void connectFields();
    void serialLeft();
    void zipKeyPress(int& keyAscii);

    chameleonButton* m_btnCharge = nullptr;
};
