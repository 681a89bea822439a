/*
 * Sends the previewed page as a mail with a picture attached and charges one point for it. The
 * window starts from static values filled in by the preview and the login. BtnSend_Click runs the
 * checks, local ones before those that need a server, and startSending hands the mail to
 * MailUpload. Its finished signal leads to onUploadFinished, which for a sent mail writes the log,
 * takes the point, reports and closes. The log database connection is shared by static functions
 * that open it on demand, and closing the window closes it.
 */
#include "tools/FrmSendMail.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/modHostInfo.h"
#include "core/modMsgBox.h"
#include "grid/print/FrmPrintPreview.h"
#include "tools/MailUpload.h"
#include "tools/TextRecordset.h"
#include "tools/WaitBudget.h"
#include "tools/cMySQL.h"
#include "tools/modEmailService.h"
#include "tools/modMyServerInfo.h"
#include "tools/modTLCashManage.h"
#include "tools/repo/OnlineStatements.h"
#include "ui/FormStyle.h"
#include "ui/GuardedStep.h"

namespace {

// The log database's connection, shared by the window and the login (which closes it).
std::unique_ptr<cMySQL>& logConnection()
{
    // Returned by reference so that OpenEmailDB can put a connection in and EMAILDBClose can take
    // it out. It is empty until the first successful opening.
    static std::unique_ptr<cMySQL> connection;
    return connection;
}

// True exactly while logConnection() holds a connection. OpenEmailDB and EMAILDBClose change the
// two together; code that changed one alone would leave DBQuery with a null pointer or block a new
// opening.
bool g_dbOpened = false;

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLabel* note(const QString& text, const char* style, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QString::fromLatin1(style));
    l->setWordWrap(true);
    return l;
}

// Auto-default is off so that Enter in one of the text boxes does not press the button and start a
// sending that costs a point.
QPushButton* bigButton(const QString& text, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    QFont f = b->font();
    f.setPointSize(12);
    f.setBold(true);
    b->setFont(f);
    b->setMinimumHeight(40);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// The widgets and connections come first, then the opening steps, which write into those widgets.
// The preview may be null; it is used only to note a sent mail.
FrmSendMail::FrmSendMail(FrmPrintPreview* preview, QWidget* parent) : QDialog(parent), m_preview(preview)
{
    setObjectName(QStringLiteral("FrmSendMail"));
    setWindowTitle(QStringLiteral("EMail 전송"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The caller creates this window on the stack, so Qt must not delete it when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* banner = new QLabel(QStringLiteral("  E-Mail 전송 서비스"), this);
    banner->setObjectName(QStringLiteral("lblBanner"));
    banner->setMinimumHeight(44);
    banner->setStyleSheet(QStringLiteral("background-color: #1f4e99; color: white; font-size: 16pt; font-weight: bold;"));

    TxtSendName = new QLineEdit(this);
    TxtSendMail = new QLineEdit(this);
    TxtReceName = new QLineEdit(this);
    TxtRecMail = new QLineEdit(this);
    TxtSubject = new QLineEdit(this);
    TxtDetail = new QPlainTextEdit(this);
    TxtSendName->setObjectName(QStringLiteral("TxtSendName"));
    TxtSendMail->setObjectName(QStringLiteral("TxtSendMail"));
    TxtReceName->setObjectName(QStringLiteral("TxtReceName"));
    TxtRecMail->setObjectName(QStringLiteral("TxtRecMail"));
    TxtSubject->setObjectName(QStringLiteral("TxtSubject"));
    TxtDetail->setObjectName(QStringLiteral("TxtDetail"));
    // The sender's address comes from the service settings and is only shown here. Without focus,
    // Tab goes from the sender's name straight to the receiver's name.
    TxtSendMail->setReadOnly(true);
    TxtSendMail->setFocusPolicy(Qt::NoFocus);
    TxtSendMail->setStyleSheet(QStringLiteral("background-color: #eeeeee;"));
    TxtDetail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the text box for the next field instead of being typed into the mail.
    TxtDetail->setTabChangesFocus(true);
    TxtDetail->setMinimumHeight(120);

    auto* fields = new QGridLayout;
    fields->addWidget(caption(QStringLiteral("보내는 사람 명 :"), this), 0, 0);
    fields->addWidget(TxtSendName, 0, 1);
    fields->addWidget(caption(QStringLiteral("보내는 사람 메일 :"), this), 1, 0);
    fields->addWidget(TxtSendMail, 1, 1);
    QLabel* fixedNote = note(QStringLiteral("※ 보내는 메일 변경불가"), "color: red;", this);
    // Undoes the wrapping that note() turns on, so that the short remark stays on one line in the
    // third column.
    fixedNote->setWordWrap(false);
    fields->addWidget(fixedNote, 1, 2);
    fields->addWidget(caption(QStringLiteral("받는 사람 명 :"), this), 2, 0);
    fields->addWidget(TxtReceName, 2, 1);
    fields->addWidget(caption(QStringLiteral("받는 사람 메일 :"), this), 3, 0);
    fields->addWidget(TxtRecMail, 3, 1);
    // The advice appears only when refused domains are configured. It names the first of them, and
    // without a provider name that domain stands in for the provider as well. Otherwise grid row 4
    // stays empty and takes no widget.
    const QStringList refused = modEmailService::refusedDomains();
    if (!refused.isEmpty()) {
        QString provider = modEmailService::refusedProvider();
        if (provider.isEmpty())
            provider = refused.first();
        QLabel* recNote =
            note(QStringLiteral("※ %1(%2)로 전송은 지양해 주시기 바랍니다. [스팸설정]").arg(provider, refused.first()),
                 "color: red;", this);
        recNote->setObjectName(QStringLiteral("lblRecNote"));
        fields->addWidget(recNote, 4, 1, 1, 2);
    }
    fields->addWidget(caption(QStringLiteral("제목 :"), this), 5, 0);
    fields->addWidget(TxtSubject, 5, 1, 1, 2);
    fields->addWidget(caption(QStringLiteral("내용 :"), this), 6, 0, Qt::AlignTop | Qt::AlignRight);
    fields->addWidget(TxtDetail, 6, 1, 1, 2);
    const char* blue = "color: blue; font-weight: bold;";
    fields->addWidget(note(QStringLiteral("○ 상대방의 E-Mail로 이미지 파일이 첨부되어 전송 됩니다."), blue, this), 7, 1, 1, 2);
    fields->addWidget(note(QStringLiteral("○ 수신자는 첨부파일을 다운로드 후 출력가능 합니다."), blue, this), 8, 1, 1, 2);
    fields->setColumnStretch(1, 1);
    fields->setColumnMinimumWidth(1, 260);

    LabName = new QLabel(QStringLiteral("업체명"), this);
    LabName->setObjectName(QStringLiteral("LabName"));
    LabRestCnt = new QLabel(this);
    LabRestCnt->setObjectName(QStringLiteral("LabRestCnt"));
    LabRestCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabRestCnt->setMinimumWidth(60);
    LabRestCnt->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    auto* status = new QHBoxLayout;
    status->addWidget(LabName, 1);
    status->addWidget(new QLabel(QStringLiteral("EMail 잔여건수 :"), this));
    status->addWidget(LabRestCnt);
    status->addWidget(new QLabel(QStringLiteral("건"), this));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);

    // This panel and SSPnlTop4 share one place in the layout. The buttons show at rest and the
    // warning during a sending; setSendingState swaps them.
    SSPnlTop3 = new QWidget(this);
    SSPnlTop3->setObjectName(QStringLiteral("SSPnlTop3"));
    BtnSend = bigButton(QStringLiteral("전 송 &S"), "BtnSend", SSPnlTop3);
    BtnClose = bigButton(QStringLiteral("취 소 &C"), "BtnClose", SSPnlTop3);
    auto* buttons = new QHBoxLayout(SSPnlTop3);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(BtnSend);
    buttons->addWidget(BtnClose);

    // The warning that covers the buttons while a mail is on its way.
    SSPnlTop4 = new QWidget(this);
    SSPnlTop4->setObjectName(QStringLiteral("SSPnlTop4"));
    LabAten = new QLabel(QStringLiteral("주의!!! E-Mail 전송중..다른 작업을 하지 마십시오."), SSPnlTop4);
    LabAten->setObjectName(QStringLiteral("LabAten"));
    LabAten->setAlignment(Qt::AlignCenter);
    LabAten->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 11pt;"));
    auto* warning = new QHBoxLayout(SSPnlTop4);
    warning->setContentsMargins(0, 0, 0, 0);
    warning->addWidget(LabAten);
    SSPnlTop4->setMinimumHeight(40);
    SSPnlTop4->hide();

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(12, 8, 12, 12);
    inner->addLayout(fields);
    inner->addLayout(status);
    inner->addWidget(ProgressBar1);
    inner->addWidget(SSPnlTop3);
    inner->addWidget(SSPnlTop4);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(banner);
    outer->addLayout(inner);

    // The timers are members that also have a parent. Members are destroyed before QObject deletes
    // its children, and each then takes itself off the parent's list, so none is deleted twice.
    for (QTimer* timer : {&Timer3, &Timer4, &Timer5})
        timer->setParent(this);
    // Enables the send button once, two seconds after the window opens; until then BtnSend_Click
    // returns at once.
    Timer3.setObjectName(QStringLiteral("Timer3"));
    Timer3.setInterval(2000);
    Timer3.setSingleShot(true);
    // Moves the bar by one step a second. With the range 0 to 10 it is full after ten seconds and
    // stays there, so it shows time passing and not how much has been uploaded.
    Timer4.setObjectName(QStringLiteral("Timer4"));
    Timer4.setInterval(1000);
    // Switches the warning on or off every half second, which makes one full blink a second.
    Timer5.setObjectName(QStringLiteral("Timer5"));
    Timer5.setInterval(500);
    connect(&Timer3, &QTimer::timeout, BtnSend, [this] { BtnSend->setEnabled(true); });
    connect(&Timer4, &QTimer::timeout, this, [this] {
        if (ProgressBar1->value() < ProgressBar1->maximum())
            ProgressBar1->setValue(ProgressBar1->value() + 1);
    });
    connect(&Timer5, &QTimer::timeout, this, [this] { LabAten->setVisible(!LabAten->isVisible()); });

    m_upload = new MailUpload(this);
    connect(m_upload, &MailUpload::finished, this, &FrmSendMail::onUploadFinished);
    connect(BtnSend, &QPushButton::clicked, this, &FrmSendMail::BtnSend_Click);
    connect(BtnClose, &QPushButton::clicked, this, &FrmSendMail::reject);

    // Opening.
    SetFormStyle(this, true);
    // Needs the text boxes to exist, and has to come before the size is taken from the filled
    // window.
    FillMailFields();
    ProgressBar1->setRange(0, 10);
    ProgressBar1->setValue(0);
    showBalance();
    BtnSend->setEnabled(false);
    Timer3.start();
    // Has to come before the move below, which works with the final size. The window is at least
    // 560 wide, and its height follows the hint.
    setFixedSize(sizeHint().expandedTo(QSize(560, 0)));
    // Centres the window on the part of the screen free of taskbars. With 1920 x 1040 available
    // from the origin and a window of 560 x 500, the centres are (959, 519) and (279, 249), so it
    // moves to (680, 270).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    TxtSendName->setFocus();
}

// Covers a window destroyed without passing through done(). After a normal close the connection is
// already gone and EMAILDBClose returns at once.
FrmSendMail::~FrmSendMail()
{
    m_upload->abort();
    EMAILDBClose();
}

// startSending puts this in front of the user's text with no separator. It is not shown in the
// text box, so the user does not see it while writing.
QString FrmSendMail::replyNotice()
{
    return QStringLiteral("[본 메일은 회신이 불가능 하므로 담당자에게 전화로 연락 바랍니다.]");
}

// The names, the receiver's address and the subject are the static values set for this mail. The
// sender's address is taken from the service settings instead, and the body starts empty.
void FrmSendMail::FillMailFields()
{
    TxtSendName->setText(g_sSendName);
    TxtSendMail->setText(modEmailService::senderAddress());
    TxtReceName->setText(g_sRecName);
    TxtRecMail->setText(g_sRecMail);
    TxtSubject->setText(g_sSubject);
    TxtDetail->clear();
}

// Format 'f' with no decimals prints a plain whole number. The default format would turn 1234567
// into 1.23457e+06. onUploadFinished reuses the label's text in its message, so the label has to
// be up to date by then.
void FrmSendMail::showBalance()
{
    LabRestCnt->setText(QString::number(g_nRestCnt, 'f', 0));
    LabName->setText(g_sEmailUserName);
}

void FrmSendMail::refuseForBalance()
{
    MsgInfo(
        QStringLiteral(
            "잔여건수가 남아있지 않아서 E-Mail 발송 할 수 없습니다.\r\n\r\n충전 후 사용 부탁드립니다.\r\n\r\n충전 문의 탈보소프트(")
        + modEmailService::supportPhone() + QStringLiteral(")"));
}

// Used for a failed upload and for one whose outcome is not known. In the unknown case the mail
// may have arrived, so the user is asked to check with the receiver before sending again, which
// avoids a second copy.
void FrmSendMail::sayNothingCharged(bool unknown, const QString& reason)
{
    MsgWarn(
        (unknown ? QStringLiteral("E-Mail 전송 결과를 알 수 없습니다.\r\n") : QStringLiteral("E-Mail을 전송하지 못했습니다.\r\n"))
        + reason + QStringLiteral("\r\n\r\n잔여건수는 차감되지 않았습니다. ")
        + (unknown ? QStringLiteral("받는 사람에게 메일이 도착했는지 확인한 후에 다시 전송하여 주십시오.")
                   : QStringLiteral("잠시후 다시 전송하여 주십시오.")));
}

// Stops at the first empty field, says which one it is and puts the focus there, so several gaps
// are reported one at a time from top to bottom. Text made of spaces alone counts as empty. The
// body is not tested: a mail without one can be sent.
bool FrmSendMail::checkFields()
{
    struct Field {
        QLineEdit* box;
        const char* message;
    };
    const Field fields[] = {
        {TxtSendName, "보내는 사람 명을 입력하세요."},
        {TxtSendMail, "보내는 사람 메일을 입력하세요."},
        {TxtReceName, "받는 사람 명을 입력하세요."},
        {TxtRecMail, "받는 사람 메일을 입력하세요."},
        {TxtSubject, "제목을 입력하세요."},
    };
    for (const Field& f : fields) {
        if (f.box->text().trimmed().isEmpty()) {
            // The messages are narrow string literals holding Korean text, so they have to be
            // converted as UTF-8.
            MsgPlain(QString::fromUtf8(f.message));
            f.box->setFocus();
            return false;
        }
    }
    return true;
}

// Goes from the cheapest check to the dearest: the window's own state, the last known balance, the
// fields, the picture, the settings, and then the servers. A return at any point leaves the window
// ready for another try; nothing goes to the mail page before startSending.
void FrmSendMail::BtnSend_Click()
{
    // Ignores a call during the first two seconds and one made while a mail is on its way, so one
    // mail cannot be started twice.
    if (m_sending || !BtnSend->isEnabled())
        return;
    // Tests the balance last read, without contacting a server. It is read afresh further down,
    // just before sending.
    if (g_nRestCnt < 1) {
        refuseForBalance();
        return;
    }
    if (!checkFields())
        return;
    // The picture the preview wrote for this send; without it nothing is sent (never an older one).
    if (g_sFilePath.isEmpty() || !QFileInfo(g_sFilePath).isFile()) {
        MsgPlain(QStringLiteral("첨부파일 설정 오류!!!"));
        return;
    }
    // A non-empty answer is the refused domain found in the sender's address. It then serves as
    // the provider's name too when none is configured.
    const QString domain = modEmailService::refusedDomainOf(TxtSendMail->text());
    if (!domain.isEmpty()) {
        QString provider = modEmailService::refusedProvider();
        if (provider.isEmpty())
            provider = domain;
        MsgInfo(QStringLiteral("보내는 사람 메일 주소가 %1 메일(%2)입니다.\r\n\r\n"
                               "%1 메일은 전자세금계산서 발송 및 출력물 메일 전송에 적합하지 않습니다.\r\n\r\n"
                               "상대방의 메일서버 보안 설정에 따라서 전송이 안될 수 도 있습니다.   \r\n\r\n"
                               "보내는 사람 메일 주소를 변경 후 사용 하세요.")
                    .arg(provider, domain));
        return;
    }
    // The page's settings first: nothing is contacted when they would not let the mail out safely.
    if (const QString problem = modEmailService::pageProblem(); !problem.isEmpty()) {
        MsgInfo(problem);
        return;
    }
    // Opening the log database and reading the balance share one time for waiting on the servers.
    WaitBudget budget;
    // Puts the budget in force until this function returns, so it has to stand before OpenEmailDB,
    // the first step that may wait on a server.
    const WaitBudget::Use use(budget);
    // Opened before the mail leaves, because writeLog needs this database once the mail is out and
    // could no longer be held back.
    if (!OpenEmailDB())
        return;
    // The balance as the server has it now: points used since the login are gone.
    const qint32 balance = modTLCashManage::GetCurPoint(g_sEmailUserID);
    // The user stopped the waiting: nothing is sent, the window stays as it was.
    if (budget.cancelled())
        return;
    // An unread balance must not overwrite the shown count with the marker value, so the old count
    // stays on show. The sending is refused below all the same.
    if (balance != modTLCashManage::kNoBalance) {
        g_nRestCnt = balance;
        showBalance();
    }
    // A mail costs one point, so at least 1 is needed. If the login read 3 and other PCs have
    // since used them, the count read now is 0: the label shows 0 and nothing is sent.
    if (balance == modTLCashManage::kNoBalance || balance < 1) {
        refuseForBalance();
        return;
    }
    startSending();
}

// Hands over the texts as they stand now, with the notice in front of the body. The result arrives
// later through finished, in onUploadFinished.
void FrmSendMail::startSending()
{
    const MailFields fields{TxtSendName->text(), TxtSendMail->text(), TxtReceName->text(),
                            TxtRecMail->text(),  TxtSubject->text(),  replyNotice() + TxtDetail->toPlainText()};
    if (!m_upload->start(modEmailService::mailPage(), fields, modEmailService::pictureField(), g_sFilePath,
                         modEmailService::pageAnswer())) {
        // The upload did not start, so finished is not waited for: the reason is shown and the
        // window keeps its resting state.
        MsgPlain(m_upload->failure());
        return;
    }
    setSendingState(true);
}

// Switches the window between resting and sending in both directions, so whatever is locked for a
// sending is released by the same call with false.
void FrmSendMail::setSendingState(bool on)
{
    m_sending = on;
    BtnSend->setText(on ? QStringLiteral("전 송 중 ...") : QStringLiteral("전 송 &S"));
    BtnSend->setEnabled(!on);
    // Blocks just the button. Escape and the title bar's close button still reach done(), which
    // deals with a sending that is under way.
    BtnClose->setEnabled(!on);
    // The casts give the list one element type, as it mixes line edits with a plain text box. The
    // sender's address is left out because it is read-only anyway.
    for (QWidget* box : {static_cast<QWidget*>(TxtSendName), static_cast<QWidget*>(TxtReceName),
                         static_cast<QWidget*>(TxtRecMail), static_cast<QWidget*>(TxtSubject), static_cast<QWidget*>(TxtDetail)})
        box->setEnabled(!on);
    SSPnlTop3->setVisible(!on);
    SSPnlTop4->setVisible(on);
    // Timer5 may have stopped while the label was blinked off. Showing it again here makes the
    // next sending start with a visible warning; at rest the hidden panel around it keeps it out
    // of sight.
    LabAten->setVisible(true);
    if (on) {
        ProgressBar1->setValue(0);
        Timer4.start();
        Timer5.start();
    } else {
        Timer4.stop();
        Timer5.stop();
    }
}

// Ends a sending. An outcome other than Sent is reported and the window stays open, with no log
// row and no point taken. After Sent the mail cannot be recalled, so trouble with the log or the
// points only changes what the user is told, and the window closes in each case.
void FrmSendMail::onUploadFinished(MailUpload::Outcome outcome)
{
    // Done before any message or server call, so that the timers stop. It also clears m_sending,
    // without which the accept() at the end would make done() report a finished mail as unknown.
    setSendingState(false);
    if (outcome != MailUpload::Outcome::Sent) {
        // Unknown: the page may have sent it. It is not sent again by itself, and nothing is charged.
        ProgressBar1->setValue(0);
        sayNothingCharged(outcome == MailUpload::Outcome::Unknown, m_upload->failure());
        BtnSend->setFocus();
        return;
    }
    // The bar may have been anywhere, depending on how long the upload took; a sent mail fills it.
    ProgressBar1->setValue(ProgressBar1->maximum());
    // Logging and charging share one time for waiting on the servers.
    WaitBudget budget;
    const WaitBudget::Use use(budget);
    // Its result is not used: the mail has left, so the point is taken whether or not a log row
    // was written.
    writeLog();
    const modTLCashManage::PointTaking taking = modTLCashManage::TakeOnePoint(g_sEmailUserID);
    bool countRead = true;
    // Three ways to the new count: a confirmed taking lowers it here, say from 5 to 4; NotTaken
    // leaves it at 5; anything else has the count read again from the server.
    if (taking == modTLCashManage::PointTaking::Taken) {
        g_nRestCnt -= 1;
    } else if (taking != modTLCashManage::PointTaking::NotTaken) {
        // The server's count decides: the point may have gone though its answer was lost, or another
        // PC may have used the last one.
        const qint32 balance = modTLCashManage::GetCurPoint(g_sEmailUserID);
        countRead = balance != modTLCashManage::kNoBalance;
        // If the count cannot be read, the old one stays on show and the message below says that
        // it could not be read.
        if (countRead)
            g_nRestCnt = balance;
    }
    // Has to come before the messages, as one of them quotes the number from this label.
    showBalance();
    // Set for each sent mail, even when its point was not taken or the taking is unknown.
    if (m_preview)
        m_preview->setEmailSand(true);
    if (taking == modTLCashManage::PointTaking::Unknown) {
        MsgInfo(
            QStringLiteral("E-Mail을 전송하였습니다.\r\n\r\n다만 포인트 서버의 응답이 끊어져 이번 전송의 포인트가 차감되었는지 "
                           "알 수 없습니다.\r\n")
            + (countRead ? QStringLiteral("서버에서 다시 읽은 잔여건수는 %1건입니다.").arg(LabRestCnt->text())
                         : QStringLiteral("잔여건수도 다시 읽지 못했습니다.")));
    } else if (taking == modTLCashManage::PointTaking::NotTaken) {
        MsgInfo(QStringLiteral("E-Mail을 전송하였습니다.\r\n\r\n포인트 서버에 접속하지 못해 이번 전송의 포인트는 차감되지 "
                               "않았습니다."));
    } else {
        ShowFloatMsg(QStringLiteral("E-Mail을 전송하였습니다."), 1500, 0);
    }
    accept();
}

// Writes one row for a sent mail. The names, addresses, subject and computer name go into a single
// value joined by "//"; the body is not logged.
void FrmSendMail::writeLog()
{
    // Date and time come from one reading of the clock. Two readings around midnight could pair
    // the old date with 00:00.
    const QDateTime now = Clock::now();
    const QString bigo = QStringList{TxtSendName->text(), TxtSendMail->text(), TxtReceName->text(),
                                     TxtRecMail->text(),  TxtSubject->text(),  GetMyComputerName()}
                             .join(QStringLiteral("//"));
    SQLExecute_EMAIL(OnlineStatements::insertEmailLog(),
                     {now.toString(QStringLiteral("yyyy-MM-dd")), now.toString(QStringLiteral("HH:mm")),
                      QString::number(g_nLoginUserCode), g_sEmailUserID, g_sEmailUserName, bigo});
}

void FrmSendMail::done(int result)
{
    // Closing by any way stops a send on its way: nothing is logged or charged for it. When the page has
    // the whole mail already, it may send it all the same: the user is told that the outcome is unknown.
    const bool atThePage = m_sending && m_upload->uploaded();
    // Comes after atThePage has been worked out, which depends on m_sending before it is cleared
    // below. After a normal end m_sending is already false, so no message follows.
    m_upload->abort();
    Timer3.stop();
    Timer4.stop();
    Timer5.stop();
    m_sending = false;
    EMAILDBClose();
    // The dialog is ended before the message, so the user reads about the unknown outcome with the
    // sending window already closed.
    QDialog::done(result);
    if (atThePage)
        sayNothingCharged(true, QStringLiteral("메일 서버가 메일을 받은 뒤 전송 창이 닫혔습니다."));
}

// Common path of the log database functions: opens the connection if needed, runs the statement
// with bound values, and leaves the rows in adoRs, which the caller owns. If the database cannot
// be opened, adoRs is null and the result is 0.
qint32 FrmSendMail::DBQuery(std::unique_ptr<TextRecordset>& adoRs, const QString& sSQL, const QStringList& values)
{
    qint32 count = 0;
    GuardedStep(QStringLiteral(") in procedure DBQuery of Form FrmSendMail"), [&] {
        // Drops the caller's previous rows first, so a failure cannot leave old rows looking like
        // the new answer.
        adoRs.reset();
        if (!OpenEmailDB())
            return;
        adoRs = logConnection()->query(sSQL, values);
        // Asked straight after the query, because the count belongs to the connection's latest
        // statement.
        count = logConnection()->affected_rows();
    });
    // A negative count, such as -1, becomes 0. Callers therefore cannot tell a failed statement
    // from one that touched no rows.
    return qMax(count, 0);
}

// For statements that return rows. It places the recordset on its first row when there is one;
// adoRs can be null afterwards, so callers have to test it before reading.
qint32 FrmSendMail::GetRecordset_EMAIL(std::unique_ptr<TextRecordset>& adoRs, const QString& sSQL, const QStringList& values)
{
    qint32 count = 0;
    GuardedStep(QStringLiteral(") in procedure GetRecordset_EMAIL of Form FrmSendMail"), [&] {
        count = DBQuery(adoRs, sSQL, values);
        if (adoRs && adoRs->recordCount() > 0)
            adoRs->moveFirst();
    });
    return count;
}

// For statements whose rows are of no interest, such as the log insert: the recordset is discarded
// and just the count is returned.
qint32 FrmSendMail::SQLExecute_EMAIL(const QString& sSQL, const QStringList& values)
{
    std::unique_ptr<TextRecordset> rs;
    const qint32 count = DBQuery(rs, sSQL, values);
    rs.reset();
    return count;
}

// Can be called repeatedly: the login's done(), this window's done() and the destructor each call
// it, and with nothing open it returns at once. The next statement opens a new connection.
void FrmSendMail::EMAILDBClose()
{
    if (!g_dbOpened)
        return;
    logConnection().reset();
    g_dbOpened = false;
}

bool FrmSendMail::dbOpened()
{
    return g_dbOpened;
}

// Makes sure that the shared connection is open and returns whether it is. It first tries the host
// already known, and if that fails asks for the current one and tries that. The connection is
// stored only after it has succeeded, so a failed attempt leaves the shared state as it was.
bool FrmSendMail::OpenEmailDB()
{
    // An open connection is reused without testing whether the server still answers.
    if (g_dbOpened)
        return true;
    const QString user = modEmailService::logUser();
    const QString password = modEmailService::logPassword();
    if (user.isEmpty() || password.isEmpty()) {
        MsgInfo(QStringLiteral("e메일 발송 서비스가 설정되지 않았습니다.\r\n관리자에게 서비스 설정을 요청하세요."));
        return false;
    }
    // The remembered host comes first, with the default from the settings standing in when none is
    // remembered. If both are empty, the first attempt is skipped and the host is fetched.
    QString tried = modMyServerInfo::GetManageDBHostName();
    if (tried.isEmpty())
        tried = modEmailService::setting("ManageServerDefault");
    const qint32 port = modTLCashManage::serverPort();
    auto connection = std::make_unique<cMySQL>();
    if (!tried.isEmpty()
        && connection->real_connect(tried, user, password, QStringLiteral("businesslog"), port, QString(), 0, true)) {
        logConnection() = std::move(connection);
        g_dbOpened = true;
        return true;
    }
    // The user stopped the waiting: nothing more is tried or said.
    if (WaitBudget::actionCancelled())
        return false;
    const QString fetched = modMyServerInfo::GetCSManageIP();
    // Without a new host there is nothing further to try: if the fetched one equals the one that
    // just failed, a second attempt would only repeat the wait. Both are shown in the message.
    if (fetched.isEmpty() || fetched == tried) {
        MsgPlain(QStringLiteral("인증서버가 점검중입니다. 잠시후 다시 접속바랍니다.\r\nIP:") + fetched + QStringLiteral(" / ")
                 + tried);
        return false;
    }
    // The second attempt starts with a fresh object; the assignment destroys the one whose
    // connection failed.
    connection = std::make_unique<cMySQL>();
    if (!connection->real_connect(fetched, user, password, QStringLiteral("businesslog"), port, QString(), 0, false))
        return false;
    // Remembered only once the connection stands, so that a later opening tries the working host
    // first.
    modMyServerInfo::SetManageDBHostName(fetched);
    logConnection() = std::move(connection);
    g_dbOpened = true;
    return true;
}
