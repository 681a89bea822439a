#pragma once
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// The login window: asks for the login ID and the password, checks them against the user table,
/// keeps the last ID and, on request, the password, and allows three failed tries.
///
/// Shown without waiting by start-up. Closing it after a successful login fills the login state
/// (GetLoginUserInfo), shows the notice window unless switched off or not installed (frmIntroMsg) and
/// hands over to the main window; closing it any other way runs DestroyApp and ends the process
/// (EndProcessAtOnce).
///
/// Controls (objectName): txtPass (the password; the focus starts here), txtUser (the login ID),
/// chkSavePwd ("저장"), btnLogin.
class FrmLogin final : public QWidget {
    Q_OBJECT
public:
    /// The hint the password box shows, unmasked, when the proposed ID has no password.
    static constexpr const char* kHint = "엔터를 치세요";

    explicit FrmLogin(QWidget* parent = nullptr);

    /// True once a try has succeeded.
    bool loginSucceeded() const { return m_bSuccess; }
    /// Failed and successful tries so far (an empty ID is no try).
    int tryCount() const { return m_nTry; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void openWindow();
    bool handleKey(QObject* watched, QKeyEvent* event);
    void askToQuit();
    void TryLogin();
    void txtUser_Change();
    void txtPass_Change();
    void chkSavePwd_Click();
    bool showsHint() const;
    void mask(bool masked);
    QString typedPassword() const;
    void finishClosing();
    void focusAndSelect(QLineEdit* box);

    QLineEdit* m_txtPass = nullptr;
    QLineEdit* m_txtUser = nullptr;
    QCheckBox* m_chkSavePwd = nullptr;
    QPushButton* m_btnLogin = nullptr;
    /// The window's own captions, shown when no background picture carries them.
    QList<QLabel*> m_captions;

    bool m_bSuccess = false;
    int m_nTry = 0;
    bool m_bIDChanged = false;
    bool m_bPwdChanged = false;
    QString m_sUserAtFocus;
    std::optional<qint64> m_verifiedCode;
    bool m_closed = false;
    /// The box that had the focus when the window lost the activation.
    QObject* m_focusAtDeactivation = nullptr;
};
