#pragma once
#include "shell/EditDialog.h"

class DUDateAdv;
class QCheckBox;
class chameleonButton;

/// The site edit window ("등록 - 『신규등록』" / "등록 - 『수정』"): one row of `site`, new or existing.
/// Opened by the site list and the site search window (each its own instance), and by the voucher
/// dialog for a site its lookup did not find (the typed name then fills 현장명). A save tells the list
/// and the search window by SyncUpdate, the voucher dialog by InputData.
///
/// Fields txtData(0..13): 담당직원, 현장명, 본부, 전화번호1, 팩스, 우편번호, 주소, 상세주소, 소장,
/// 현장코드, 전화번호2-5; the date boxes mbOpen and mbClose, the note txtBigo, the boxes 숨김(관리안함)
/// `chkHidden` and 자동 `chkAuto`.
///
/// The site code (현장코드) is unique over every business place. With 자동 ticked the code box is
/// empty and disabled, and the save draws the next code of the ten-digit series; the box's state is
/// kept under "FRMSITE_SUB_CHKSERIAL" at every change, and opening a site for editing unticks it.
/// Clearing for the next site keeps the dates, 숨김 and 자동.
class FrmSite_Sub final : public EditDialog {
    Q_OBJECT
public:
    explicit FrmSite_Sub(QWidget* parent = nullptr);

    /// The settings key of the 자동 box: the window's name in upper case and "_CHKSERIAL".
    QString serialSettingKey() const;

protected:
    void SetMaxLengths() override;
    /// Every text box and the note emptied; the dates, 숨김 and 자동 keep their state.
    void ClearFields() override;
    void DispRec(qint64 key) override;
    bool CheckFields() override;
    SaveOutcome SaveRecord() override;
    QString NameText() const override;
    QWidget* FirstField() const override;
    void TakeName(const QString& sName) override;

private:
    void buildFields();
    void connectFields();
    void autoChanged(bool ticked);
    void zipKeyPress(int& keyAscii);
    void focusField(int field);

    DUDateAdv* mbOpen = nullptr;
    DUDateAdv* mbClose = nullptr;
    QCheckBox* chkHidden = nullptr;
    QCheckBox* chkAuto = nullptr;
    chameleonButton* m_btnCharge = nullptr;
};
