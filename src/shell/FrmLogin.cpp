/*
 * Builds the login window in its constructor, restores the last ID and, if wanted, the kept
 * password, and from then on works from events. The event filter sees the keys and focus changes
 * of the four controls first and keeps the flags that TryLogin reads when it decides which
 * settings to write. TryLogin counts the tries and calls close() after a success or the third try;
 * closeEvent then runs finishClosing once, which goes on to the main window or ends the process.
 * The echo mode of the password box also records whether the hint is on display.
 */
#include "shell/FrmLogin.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "ui/DialogService.h"
#include "shell/KeptPassword.h"
#include "ui/KeyCodes.h"
#include "shell/LoadLoginBG.h"
#include "shell/LoginCheck.h"
#include "shell/MainWindowLauncher.h"
#include "ui/Twips.h"
#include "shell/frmIntroMsg.h"
#include "ui/modFrmCtrl.h"
#include "shell/modMain.h"

namespace {

const QString kConfig = QStringLiteral("Config");

QString hint()
{
    return QString::fromUtf8(FrmLogin::kHint);
}

/// Text boxes of the window: background &H00EEFFEE, 굴림 9.75 pt bold, "*" as the mask character.
const char* kBoxStyle = "QLineEdit { background-color: #eeffee; lineedit-password-character: 42; }";

}  // namespace

FrmLogin::FrmLogin(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmLogin"));
    buildControls();
    openWindow();
}

void FrmLogin::buildControls()
{
    setFixedSize(Twips::toPixelsX(5340), Twips::toPixelsY(1740));
    setBackgroundRole(QPalette::Window);

    QFont boxFont(QStringLiteral("굴림"));
    boxFont.setPointSizeF(9.75);
    boxFont.setBold(true);

    m_txtPass = new QLineEdit(this);
    m_txtPass->setObjectName(QStringLiteral("txtPass"));
    m_txtPass->setGeometry(Twips::toPixelRect(3450, 630, 1650, 315));
    m_txtPass->setFont(boxFont);
    m_txtPass->setStyleSheet(QString::fromLatin1(kBoxStyle));
    m_txtPass->setEchoMode(QLineEdit::Password);

    m_txtUser = new QLineEdit(this);
    m_txtUser->setObjectName(QStringLiteral("txtUser"));
    m_txtUser->setGeometry(Twips::toPixelRect(1230, 630, 1335, 315));
    m_txtUser->setFont(boxFont);
    m_txtUser->setStyleSheet(QString::fromLatin1(kBoxStyle));

    m_chkSavePwd = new QCheckBox(QStringLiteral("저장"), this);
    m_chkSavePwd->setObjectName(QStringLiteral("chkSavePwd"));
    m_chkSavePwd->setGeometry(Twips::toPixelRect(3435, 1080, 690, 225));
    m_chkSavePwd->setStyleSheet(QStringLiteral("QCheckBox { background-color: white; }"));

    m_btnLogin = new QPushButton(this);
    m_btnLogin->setObjectName(QStringLiteral("btnLogin"));
    m_btnLogin->setGeometry(Twips::toPixelRect(4335, 990, 750, 345));
    m_btnLogin->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_btnLogin->setAccessibleName(QStringLiteral("로그인"));

    // The captions of the window's own look; a background picture carries its own.
    QFont captionFont(QStringLiteral("굴림"));
    captionFont.setPointSize(9);
    captionFont.setBold(true);
    // Collects each caption in m_captions, as is done for the title below, so that openWindow can
    // show or hide them together.
    const auto caption = [this, &captionFont](const char* name, const QString& text, const QRect& rect) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(rect);
        label->setFont(captionFont);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_captions << label;
    };
    caption("lblUser", QStringLiteral("아이디"), Twips::toPixelRect(240, 630, 930, 315));
    caption("lblPass", QStringLiteral("비밀번호"), Twips::toPixelRect(2580, 630, 810, 315));
    QFont titleFont(QStringLiteral("굴림"));
    titleFont.setPointSize(11);
    titleFont.setBold(true);
    auto* title = new QLabel(g_sAppTitle, this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setGeometry(Twips::toPixelRect(240, 150, 4860, 360));
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: #1F4E96;"));
    m_captions << title;

    setTabOrder(m_txtPass, m_txtUser);
    setTabOrder(m_txtUser, m_chkSavePwd);
    setTabOrder(m_chkSavePwd, m_btnLogin);

    // Key events reach the window before its controls.
    for (QWidget* control : {static_cast<QWidget*>(m_txtPass), static_cast<QWidget*>(m_txtUser),
                             static_cast<QWidget*>(m_chkSavePwd), static_cast<QWidget*>(m_btnLogin)})
        control->installEventFilter(this);

    connect(m_txtUser, &QLineEdit::textChanged, this, [this] { txtUser_Change(); });
    connect(m_txtPass, &QLineEdit::textChanged, this, [this] { txtPass_Change(); });
    // clicked is not emitted by setChecked, so openWindow can restore the tick without writing the
    // setting back.
    connect(m_chkSavePwd, &QCheckBox::clicked, this, [this] { chkSavePwd_Click(); });
    connect(m_btnLogin, &QPushButton::clicked, this, [this] { TryLogin(); });
}

// Runs from the constructor, while the window is not yet visible. The change handlers return early
// on isVisible(), so the texts filled in here neither count as the user's changes nor remove the
// hint.
void FrmLogin::openWindow()
{
    setWindowTitle(g_sAppTitle + QStringLiteral(" 로그인"));
    m_bSuccess = false;
    m_nTry = 0;
    m_bIDChanged = false;
    m_bPwdChanged = false;
    const bool picture = LoadLoginBG(*this);
    for (QLabel* label : m_captions)
        label->setVisible(!picture);

    m_chkSavePwd->setChecked(GetSetting(g_sAppTitle, kConfig, QStringLiteral("SavePWD"), QStringLiteral("0"))
                             == QLatin1String("1"));
    // The ID has to be in its box before the password is chosen, because the check for an empty
    // password reads it from there. With no recent ID stored, ADMIN is proposed.
    QString id = GetSetting(g_sAppTitle, kConfig, QStringLiteral("RecentID"), {});
    if (id.isEmpty())
        id = QStringLiteral("ADMIN");
    m_txtUser->setText(id.toUpper());

    // The hint takes precedence over a kept password. The kept one is read only when the box is
    // ticked and the passwd setting is not empty; otherwise the password box stays blank and
    // masked.
    if (LoginCheck::HasEmptyPassword(m_txtUser->text())) {
        mask(false);
        m_txtPass->setText(hint());
    } else if (m_chkSavePwd->isChecked() && !GetSetting(g_sAppTitle, kConfig, QStringLiteral("passwd"), {}).isEmpty()) {
        m_txtPass->setText(KeptPassword::read());
    }

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    m_txtPass->setFocus(Qt::OtherFocusReason);
}

// There is no separate flag: the unmasked echo mode is the state. Only openWindow unmasks the box,
// so any new code that changes the echo mode also changes what this reports.
bool FrmLogin::showsHint() const
{
    return m_txtPass->echoMode() == QLineEdit::Normal;
}

void FrmLogin::mask(bool masked)
{
    m_txtPass->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

// An untouched hint counts as an empty password, so pressing Enter on it tries the login with an
// empty string instead of the hint's words.
QString FrmLogin::typedPassword() const
{
    const QString text = m_txtPass->text();
    return text == hint() ? QString() : text;
}

bool FrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    // The window losing the activation (to another program, a message box, a menu) and regaining it
    // with the focus in the same box neither leaves nor enters that box.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool activation = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        // The box is remembered and the event passed on without touching the flags. When the same
        // box regains the focus, a half-typed password therefore stays marked as changed and is
        // not selected, so the next key does not replace it.
        if (activation && event->type() == QEvent::FocusOut) {
            m_focusAtDeactivation = watched;
            return QWidget::eventFilter(watched, event);
        }
        // Coming back to a different box, or getting the focus before any was remembered, counts
        // as entering the box. The remembered box is used once and then cleared.
        const bool back = activation && watched == m_focusAtDeactivation;
        m_focusAtDeactivation = nullptr;
        if (back)
            return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress: return handleKey(watched, static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn:
        if (watched == m_txtUser)
            m_sUserAtFocus = m_txtUser->text();
        if (watched == m_txtPass)
            m_bPwdChanged = false;
        if (watched == m_txtUser || watched == m_txtPass) {
            // After the box's own focus handling, which may move the cursor.
            QMetaObject::invokeMethod(
                this, [] { SelectAllText(); }, Qt::QueuedConnection);
        }
        break;
    // Compares with the text saved on entry, so passing through the ID box without a lasting edit
    // leaves the flag as it was.
    case QEvent::FocusOut:
        if (watched == m_txtUser && m_txtUser->text() != m_sUserAtFocus)
            m_bIDChanged = true;
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

// Returning true consumes the key, so the control itself does not see it; false lets it go on to
// the control.
bool FrmLogin::handleKey(QObject* watched, QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        askToQuit();
        return true;
    }
    if (watched == m_txtUser) {
        const int keyCode = KeyCodeOf(event);
        // Enter in the ID box goes to EnterToTab and does not try the login; only Enter in the
        // password box does that.
        if (keyCode == vbKeyReturn || keyCode == vbKeyDown || keyCode == vbKeyUp) {
            EnterToTab(keyCode);
            return true;
        }
        const QString typed = event->text();
        const bool plainKey = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // Turns a typed "k" into "K" by inserting it in place of the key, which keeps the cursor
        // position and replaces a selection. Text that is already upper case, digits and Ctrl, Alt
        // or Meta combinations take the normal path.
        if (plainKey && !typed.isEmpty() && typed.at(0).isPrint() && typed != typed.toUpper()) {
            m_txtUser->insert(typed.toUpper());
            return true;
        }
    }
    if (watched == m_txtPass && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        TryLogin();
        return true;
    }
    return false;
}

// Covers Escape when it arrives at the window itself and not through the filter of a control.
void FrmLogin::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        askToQuit();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmLogin::askToQuit()
{
    if (MsgYesNo(QStringLiteral("프로그램을 종료하시겠습니까?"), QString(), true) == vbYes)
        close();
}

void FrmLogin::txtUser_Change()
{
    if (!isVisible())
        return;
    // The hint belongs to the proposed ID, so the first edit of the ID removes it. clear() calls
    // txtPass_Change in turn, which finds the box masked already.
    if (showsHint()) {
        mask(true);
        m_txtPass->clear();
    }
}

void FrmLogin::txtPass_Change()
{
    if (!isVisible())
        return;
    m_bPwdChanged = true;
    // The first character typed over the hint makes the text differ from it, and masking starts
    // with that character.
    if (showsHint() && m_txtPass->text() != hint())
        mask(true);
}

void FrmLogin::chkSavePwd_Click()
{
    if (!isVisible())
        return;
    const bool ticked = m_chkSavePwd->isChecked();
    SaveSetting(g_sAppTitle, kConfig, QStringLiteral("SavePWD"), ticked ? QStringLiteral("1") : QStringLiteral("0"));
    // Unticking passes an empty text, which KeptPassword::write treats as removal. Ticking while
    // the hint is shown does the same, since typedPassword then returns nothing.
    KeptPassword::write(ticked ? typedPassword() : QString());
}

void FrmLogin::TryLogin()
{
    if (m_txtUser->text().trimmed().isEmpty()) {
        MsgInfo(QStringLiteral("사용자 ID를 입력하세요."));
        focusAndSelect(m_txtUser);
        return;
    }
    // Counted after the check for an empty ID, so that message costs no try.
    ++m_nTry;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString password = typedPassword();
    const std::optional<LoginCheck::Verified> user = LoginCheck::CheckLogin(m_txtUser->text(), password);
    m_bSuccess = user.has_value();
    // The rewrite needs the password as typed, and it runs only for one that has just been
    // verified.
    if (user && user->storedInPlain)
        LoginCheck::RewritePassword(user->code, password);
    QApplication::restoreOverrideCursor();

    // Success is tested before the count, so a correct password on the third try still logs in.
    if (m_bSuccess) {
        m_verifiedCode = user->code;
        if (m_bIDChanged)
            SaveSetting(g_sAppTitle, kConfig, QStringLiteral("RecentID"), m_txtUser->text());
        if (m_chkSavePwd->isChecked() && m_bPwdChanged)
            KeptPassword::write(password);
    } else if (m_nTry >= 3) {
        MsgInfo(QStringLiteral("암호입력 제한 횟수를 초과하여, 프로그램이 종료됩니다."));
    } else {
        MsgInfo(QStringLiteral("유저명과 암호가 일치하지 않습니다.\r\n\r\n"
                               "존재하지 않는 유저명이거나,\r\n"
                               "암호가 잘못 입력되었습니다.\r\n\r\n"
                               "※최초 접속인 경우, 암호란을 비우고 엔터키를 치세요."));
        // The box keeps its text, selected, so that typing the password again replaces it.
        focusAndSelect(m_txtPass);
    }
    // closeEvent does the rest and looks at m_bSuccess, not at the number of tries.
    if (m_nTry >= 3 || m_bSuccess)
        close();
}

void FrmLogin::focusAndSelect(QLineEdit* box)
{
    // A box that has the focus already (the password box after Enter) gets no focus event that would
    // select its text.
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

void FrmLogin::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (m_closed)
        return;
    // Set before finishClosing, so that a further close event raised while it runs is accepted
    // without a second hand-over.
    m_closed = true;
    finishClosing();
}

void FrmLogin::finishClosing()
{
    if (m_bSuccess) {
        // A failed GetLoginUserInfo falls through to the shutdown below, although the password was
        // right.
        g_sLoginID = m_txtUser->text();
        // The user whose password verified; without a readable key the login has not succeeded.
        if (GetLoginUserInfo(m_verifiedCode)) {
            // A missing NoMsg setting reads as "0", so the notice is on by default.
            if (GetSetting(g_sAppTitle, kConfig, QStringLiteral("NoMsg"), QStringLiteral("0")) == QLatin1String("0")
                && frmIntroMsg::Installed()) {
                frmIntroMsg notice(this);
                ExecDialog(notice);
            }
            ShowMainWindow();
            return;
        }
    }
    DestroyApp();
    EndProcessAtOnce();
}
