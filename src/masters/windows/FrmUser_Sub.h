#pragma once
#include "shell/EditDialog.h"

class chameleonButton;

/// The user edit window: one row of `local_user`, new or existing, opened by the user list and the user
/// search window (each its own instance). Only the user list is told of a save (SyncUpdate).
///
/// Fields txtData(0..12) (LogIn ID, password, password again, name, resident number, three telephones,
/// mobile, e-mail, zip code, address, detail), the date boxes mbDate(0..1) (birthday, memorial day) and
/// the note txtBigo. The LogIn ID is kept in upper case; a resident number is checked when its box is
/// left; a changed zip code empties the address, and Enter in the zip box (with no address yet) or the
/// button beside it looks the address up.
///
/// Passwords: a new user's typed password (empty included) is stored only in its hashed form; editing
/// with both password boxes empty leaves the stored password; the boxes never show a stored one. A login
/// ID that another user of any business place has, letter case aside, is refused.
class FrmUser_Sub final : public EditDialog {
    Q_OBJECT
public:
    explicit FrmUser_Sub(QWidget* parent = nullptr);

    /// The refusal of a login ID another user has.
    static QString duplicateLoginIdText();

protected:
    void SetMaxLengths() override;
    void DispRec(qint64 key) override;
    bool CheckFields() override;
    SaveOutcome SaveRecord() override;
    QString NameText() const override;
    QWidget* FirstField() const override;
    void TakeName(const QString& sName) override;
    void BeforeSave() override;

private:
    void buildFields();
    void connectFields();
    void loginIdLeft();
    void serialLeft();
    void zipKeyPress(int& keyAscii);

    chameleonButton* m_btnCharge = nullptr;
};
