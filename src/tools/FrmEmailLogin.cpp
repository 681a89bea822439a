/*
 * Lets the user sign in to the mail service and passes the account on to the sending window
 * through FrmSendMail's static values. The constructor builds and connects the widgets first and
 * loads the remembered ID, tick and password last, while the dialog is still hidden; the handlers
 * that store input test isVisible(), so this loading writes nothing back. cmdOK_Click then checks
 * the pair in priv_CheckMemberID, reads the points balance, fills the static values and accepts.
 * done() ends the dialog, settles what LoginSucceeded() reports and closes the log database
 * connection shared with the sending window.
 */
#include "tools/FrmEmailLogin.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/AppState.h"
#include "core/SecretSetting.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "tools/FrmSendMail.h"
#include "tools/TextRecordset.h"
#include "tools/WaitBudget.h"
#include "tools/cMySQL.h"
#include "tools/modEmailService.h"
#include "tools/modGoURL.h"
#include "tools/modTLCashManage.h"
#include "tools/repo/OnlineStatements.h"
#include "ui/GuardedStep.h"

namespace {

// The ID and the tick are plain settings under these keys. The password key goes to SecretSetting
// for writing and to modTLCashManage for reading, so both sides must keep using the same one.
const QString kSection = QStringLiteral("Config");
const QString kUserKey = QStringLiteral("email_userid");
const QString kSaveKey = QStringLiteral("email_passwdsave");
const QString kPasswordKey = QStringLiteral("email_passwd");

// The path is appended to the server address as it stands and so has to begin with "/". The
// address is read at each click; when it is empty the user is told that the service is not set up
// and no page is offered.
void openPage(const char* path, const QString& question)
{
    const QString server = modGoURL::webServerAddress();
    if (server.isEmpty()) {
        MsgInfo(QStringLiteral("e메일 발송 서비스가 설정되지 않았습니다.\r\n관리자에게 서비스 설정을 요청하세요."));
        return;
    }
    modGoURL::AskOpenURL(server + QString::fromLatin1(path), question);
}

// Word wrap lets the long notices fit the dialog's fixed width. The parent owns the label, so
// callers need not keep the pointer.
QLabel* label(const QString& text, const char* style, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QString::fromLatin1(style));
    l->setWordWrap(true);
    return l;
}

}  // namespace

FrmEmailLogin::FrmEmailLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmEmailLogin"));
    setWindowTitle(QStringLiteral("e메일 발송 서비스 로그인"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("FrmEmailLogin { background-color: white; }"));

    // Read once, because the same number appears in the introduction and in the lower panel.
    const QString phone = modEmailService::supportPhone();
    QLabel* intro =
        label(QStringLiteral("● 2010.12.21부터 포인트 제도가 변경되었습니다. 이제부터 통합포인트로 편리하게  여러 서비스를 "
                             "이용하실 수 있습니다. (구 포인트는 통합포인트로 전환하셔야 합니다. 문의: ")
                  + phone + QStringLiteral(")"),
              "", this);
    intro->setObjectName(QStringLiteral("lblIntro"));
    QLabel* pointNote = label(QStringLiteral("● 포인트 충전후 사용가능합니다."), "color: red;", this);

    auto* btnPointCharge = new QPushButton(QStringLiteral("포인트 충전"), this);
    btnPointCharge->setObjectName(QStringLiteral("btnPointCharge"));
    btnPointCharge->setStyleSheet(QStringLiteral("QPushButton { background-color: #ffc0cb; padding: 4px 10px; }"));
    auto* btnCharge = new QPushButton(QStringLiteral("이용 요금 안내"), this);
    btnCharge->setObjectName(QStringLiteral("btnCharge"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box would
    // then press one of them. With this off for the four buttons, Enter logs in from the password
    // box alone, through eventFilter.
    for (QPushButton* b : {btnPointCharge, btnCharge})
        b->setAutoDefault(false);

    txtUserID = new QLineEdit(this);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    chkpwdSave = new QCheckBox(QStringLiteral("암호 저장"), this);
    chkpwdSave->setObjectName(QStringLiteral("chkpwdSave"));
    cmdOK = new QPushButton(QStringLiteral("로그인(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("닫기"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    auto* pages = new QHBoxLayout;
    pages->addStretch();
    pages->addWidget(btnPointCharge);
    pages->addWidget(btnCharge);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("아이디:"), this), 0, 0);
    form->addWidget(txtUserID, 0, 1);
    form->addWidget(label(QStringLiteral("( 통합 포인트를 충전한 ID를 입력 )"), "color: gray;", this), 1, 1);
    form->addWidget(new QLabel(QStringLiteral("암호:"), this), 2, 0);
    form->addWidget(txtPassword, 2, 1);
    form->addWidget(chkpwdSave, 3, 1);
    // Spans rows 0 to 2, beside the ID, its hint and the password; the close button takes row 3
    // beside the tick.
    form->addWidget(cmdOK, 0, 2, 3, 1);
    form->addWidget(cmdCancel, 3, 2);
    cmdOK->setMinimumHeight(60);
    form->setColumnStretch(1, 1);

    auto* lower = new QWidget(this);
    // The style sheet selects the panel by this name, which keeps the border and background from
    // being repeated on the labels inside it.
    lower->setObjectName(QStringLiteral("pnlLower"));
    lower->setStyleSheet(QStringLiteral("#pnlLower { background-color: #eef3fb; border-top: 1px solid #b0c4de; }"));
    auto* lowerLayout = new QVBoxLayout(lower);
    const char* blueBold = "color: blue; font-weight: bold;";
    for (const QString& text :
         {QStringLiteral("e메일 발송 서비스 도입 문의"), QStringLiteral("탈보소프트 고객지원실 : ") + phone}) {
        QLabel* l = label(text, blueBold, lower);
        l->setAlignment(Qt::AlignCenter);
        lowerLayout->addWidget(l);
    }

    auto* top = new QVBoxLayout;
    top->setContentsMargins(14, 12, 14, 8);
    top->addWidget(intro);
    top->addWidget(pointNote);
    top->addLayout(pages);
    top->addSpacing(6);
    top->addLayout(form);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(top);
    outer->addWidget(lower);

    // Each call places its second widget right after its first, so the calls have to follow the
    // chain from the ID box to the last button.
    setTabOrder(txtUserID, txtPassword);
    setTabOrder(txtPassword, chkpwdSave);
    setTabOrder(chkpwdSave, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, btnPointCharge);
    setTabOrder(btnPointCharge, btnCharge);

    connect(btnCharge, &QPushButton::clicked, this,
            [] { openPage("/html/halcyon/buyservice2.php", QStringLiteral("이용요금 안내 페이지로 이동하시겠습니까?")); });
    connect(btnPointCharge, &QPushButton::clicked, this,
            [] { openPage("/html/halcyon/pointbuynow.php", QStringLiteral("포인트 충전을 위한 웹페이지로 이동하시겠습니까?")); });
    connect(cmdOK, &QPushButton::clicked, this, &FrmEmailLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmEmailLogin::reject);
    // textChanged also fires for setText(), hence the test for visibility: the load at the end of
    // the constructor must not count as typing. Afterwards each change is stored at once, even if
    // the login is never completed, and emptying the box stores an empty ID.
    connect(txtUserID, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (isVisible())
            SaveSetting(g_sAppTitle, kSection, kUserKey, text);
    });
    // With the tick set, the kept password follows each change. The clear() in refreshPassword
    // runs only without the tick, so it does not reach the store.
    connect(txtPassword, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (isVisible() && chkpwdSave->isChecked())
            rememberPassword(text);
    });
    // clicked comes from the user's action and not from setChecked(), unlike toggled. Ticking
    // stores what is already typed; unticking passes an empty text, which forgets the kept
    // password.
    connect(chkpwdSave, &QCheckBox::clicked, this, [this](bool ticked) {
        if (!isVisible())
            return;
        SaveSetting(g_sAppTitle, kSection, kSaveKey, ticked ? QStringLiteral("1") : QStringLiteral("0"));
        rememberPassword(ticked ? txtPassword->text() : QString());
    });
    txtUserID->installEventFilter(this);
    txtPassword->installEventFilter(this);

    // Loading.
    const QString closing = QStringLiteral(") in procedure Form_Load of Form FrmEmailLogin");
    // The order of the loading steps counts: the tick has to be set before the step that looks at
    // it to decide on the password, and the ID has to be in its box before the step that tests it
    // for the focus policy.
    GuardedStep(closing, [&] { txtUserID->setText(GetSetting(g_sAppTitle, kSection, kUserKey)); });
    GuardedStep(closing, [&] {
        chkpwdSave->setChecked(GetSetting(g_sAppTitle, kSection, kSaveKey, QStringLiteral("0")).trimmed().toInt() != 0);
    });
    GuardedStep(closing, [&] {
        if (chkpwdSave->isChecked())
            txtPassword->setText(rememberedPassword());
    });
    GuardedStep(closing, [&] {
        // A remembered ID is not typed again: the first focus and Tab go past it.
        if (!txtUserID->text().isEmpty())
            txtUserID->setFocusPolicy(Qt::ClickFocus);
    });
    // Measured after the layouts are filled. The width is at least 430 while the 0 leaves the
    // height to the hint: a hint of 380 x 300 gives 430 x 300.
    setFixedSize(sizeHint().expandedTo(QSize(430, 0)));
}

QString FrmEmailLogin::rememberedPassword()
{
    return modTLCashManage::servicePassword(kPasswordKey);
}

void FrmEmailLogin::rememberPassword(const QString& password)
{
    // Kept as every password setting is: never in clear in the settings.
    SecretSetting::write(kSection, kPasswordKey, password);
}

// Run at each showing, so a dialog shown again does not still hold a password typed earlier
// without the tick.
void FrmEmailLogin::refreshPassword()
{
    if (chkpwdSave->isChecked()) {
        const QString kept = rememberedPassword();
        // An empty answer leaves the box as it is instead of wiping its text.
        if (!kept.isEmpty())
            txtPassword->setText(kept);
    } else {
        txtPassword->clear();
    }
}

void FrmEmailLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    refreshPassword();
    // The focus policy doubles as the mark of a remembered ID: the constructor sets ClickFocus
    // only when an ID was loaded, and the user then starts in the password box.
    QWidget* first = txtUserID->focusPolicy() == Qt::ClickFocus ? static_cast<QWidget*>(txtPassword) : txtUserID;
    first->setFocus();
}

// Installed on the ID and password boxes. It selects the whole text when a box gets the focus and
// turns Enter in the password box into a login.
bool FrmEmailLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Put off to the next turn of the event loop, because a mouse press that gives the focus
        // is handled after this event and would drop the selection. With the box as context, the
        // call is cancelled if the box is destroyed first.
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
    } else if (event->type() == QEvent::KeyPress && watched == txtPassword) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true ends the key's handling here, so that neither the box nor the dialog
            // acts on the same Enter.
            cmdOK_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Runs the login in two server steps, the pair and then the balance. Each early return leaves the
// dialog open for another try, with FrmSendMail's values untouched.
void FrmEmailLogin::cmdOK_Click()
{
    // The check of the pair and the balance share one time for waiting on the servers.
    WaitBudget budget;
    // Has to be in place before the first server call; it stays in force until the function
    // returns, which is how both steps draw on one budget.
    const WaitBudget::Use use(budget);
    const QString name = priv_CheckMemberID(txtUserID->text(), txtPassword->text());
    // The user stopped the waiting: the window stays as it was, without a word.
    if (budget.cancelled())
        return;
    // An empty name stands for each way the check can fail, from missing settings to an unknown
    // pair, and they share this message. A cancelled wait gives an empty name too, which is why it
    // is tested before.
    if (name.isEmpty()) {
        MsgInfo(QStringLiteral("ID 또는 비밀번호가 맞지 않습니다.\r\n확인후 다시 시도하여 주시기 바랍니다."));
        txtPassword->setFocus();
        return;
    }
    const qint32 balance = modTLCashManage::GetCurPoint(txtUserID->text());
    if (budget.cancelled())
        return;
    // Refuses only an account for which no balance was obtained. A balance of 0 still logs in; the
    // sending window then refuses to send below 1.
    if (balance == modTLCashManage::kNoBalance) {
        MsgInfo(QStringLiteral("통합포인트를 충전후 사용가능합니다."));
        return;
    }
    // The caller opens the sending window right after this dialog ends, and its constructor shows
    // these values, so they have to be set before accept().
    FrmSendMail::g_nRestCnt = balance;
    FrmSendMail::g_sEmailUserID = txtUserID->text();
    FrmSendMail::g_sEmailUserName = name;
    // Set before accept(), which calls done(); there the flag survives because the result is
    // Accepted.
    m_loginSucceeded = true;
    accept();
}

// accept(), reject() and the title bar's close button all end here. A result other than Accepted
// withdraws an earlier success, and the log connection is closed so that the sending window opens
// its own.
void FrmEmailLogin::done(int result)
{
    if (result != QDialog::Accepted)
        m_loginSucceeded = false;
    FrmSendMail::EMAILDBClose();
    QDialog::done(result);
}

// Returns the name to show for the account, or an empty text when the pair could not be confirmed.
// The returns inside the lambda leave only the lambda, with name still empty.
QString FrmEmailLogin::priv_CheckMemberID(const QString& id, const QString& password)
{
    QString name;
    GuardedStep(QStringLiteral(") in procedure priv_CheckMemberID"), [&] {
        const QString user = modEmailService::webUser();
        const QString servicePassword = modEmailService::webPassword();
        // Only the host part of the web address is used for the database. An address without a
        // scheme yields no host in QUrl, and the check then ends before anything is contacted.
        const QString host = QUrl(modGoURL::webServerAddress()).host();
        if (id.isEmpty() || user.isEmpty() || servicePassword.isEmpty() || host.isEmpty())
            return;
        cMySQL connection;
        if (!connection.real_connect(host, user, servicePassword, QStringLiteral("webhost"), modEmailService::webDbPort(),
                                     QString(), 0, false))
            return;
        // The typed pair travels only as bound values.
        std::unique_ptr<TextRecordset> rs = connection.query(OnlineStatements::memberNames(), {id, password});
        // A null result is a query that gave nothing to read; a result already at its end means
        // that no member matched the pair.
        if (!rs || rs->eof())
            return;
        // The company comes first, then the member's own name, then a fixed word. The last step is
        // needed because the caller takes an empty name as a failed login, and a member with
        // neither name filled in has still been found.
        name = rs->field(QStringLiteral("Mcompany"));
        if (name.isEmpty())
            name = rs->field(QStringLiteral("Mname"));
        if (name.isEmpty())
            name = QStringLiteral("Unknown");
    });
    return name;
}
