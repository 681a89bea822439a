#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

/// "e메일 발송 서비스 로그인": the entry to the maker's paid mail service. The user gives the ID and
/// password of a web account; the pair is checked against the web-account database, the account's
/// points balance is read, and on success the account is handed to the sending window (FrmSendMail's
/// values) and the dialog is accepted. The ID typed last is remembered (and then left out of the Tab
/// order); with "암호 저장" the password is remembered in the keyring, else the user-only secret file,
/// never in clear in the settings.
class FrmEmailLogin final : public QDialog {
    Q_OBJECT
public:
    explicit FrmEmailLogin(QWidget* parent = nullptr);

    bool LoginSucceeded() const { return m_loginSucceeded; }
    void cmdOK_Click();

    /// The remembered password: from where it is kept, or a clear value an earlier installation left in
    /// the settings (moved on reading). "" when none.
    static QString rememberedPassword();
    /// Keeps the password in the keyring, else the user-only secret file ("" forgets it); the settings
    /// hold only where it is.
    static void rememberPassword(const QString& password);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString priv_CheckMemberID(const QString& id, const QString& password);
    void refreshPassword();

    QLineEdit* txtUserID;
    QLineEdit* txtPassword;
    QCheckBox* chkpwdSave;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    bool m_loginSucceeded = false;
};
