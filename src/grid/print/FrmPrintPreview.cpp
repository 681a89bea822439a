/*
 * Shows a page on a paper widget that slides behind a fixed board, and lets the user print, mail
 * or close. Form_Resize lays out the window and sets the scroll ranges from the paper's and the
 * board's size. Keys and the wheel only change the scroll bar values, and the bars' signals then
 * move the paper. Both buttons and keys end the dialog through done(), which also releases the
 * wheel hook taken in the constructor. Printing itself is left to the caller, which learns of the
 * choice from m_prnOK or the dialog result.
 */
#include "grid/print/FrmPrintPreview.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cmath>

#include "core/AppError.h"
#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "grid/print/PageMailService.h"
#include "grid/print/PreviewPaper.h"
#include "ui/DialogService.h"
#include "ui/FormStyle.h"
#include "ui/GuardedStep.h"
#include "ui/SSPanel.h"
#include "ui/Twips.h"
#include "ui/chameleonButton.h"
#include "ui/modFrmCtrl.h"

namespace {

// Design geometry, twips.
constexpr int kMinWidth = 4635;
constexpr int kMinHeight = 5000;
constexpr int kTopBarHeight = 480;
// Leaves 15 twips free below the top bar, which is 480 high.
constexpr int kListTop = 495;
constexpr int kBoardInset = 45;
constexpr int kScrollBarWidth = 255;
// The sideways scroll bar under the board, shown while the paper is wider than the board.
constexpr int kScrollBarHeight = 255;
constexpr int kGap = 30;
constexpr int kButtonTop = 45;
constexpr int kButtonHeight = 390;
constexpr int kMailWidth = 1125;
constexpr int kPrintWidth = 1545;
constexpr int kCloseWidth = 1125;
// How far the paper moves for one unit of either scroll bar. The ranges and the paper's position
// are both worked out from it, so they stay in step.
constexpr double kStepTwips = 1000;
// The window's size when it is not maximised.
constexpr int kNormalWidth = 12000;
constexpr int kNormalHeight = 9000;

constexpr quint32 kMailBackColor = 0xC0C0FF;

const QString kMailNoticeKey = QStringLiteral("NoticeSkip_EMail1Page");
const QString kMailClosing = QStringLiteral(") in procedure btnSendMail_Click of Form FrmPrintPreview");

// Fractions of a twip, as they come from centring, are rounded before the change to pixels.
int px(double twips)
{
    return Twips::toPixelsX(int(std::lround(twips)));
}

int py(double twips)
{
    return Twips::toPixelsY(int(std::lround(twips)));
}

double twipsX(int pixels)
{
    return pixels * Twips::screenPerPixelX();
}

double twipsY(int pixels)
{
    return pixels * Twips::screenPerPixelY();
}

// Moves sideways only and keeps the height, so the paper's vertical scroll position is not lost.
void placeX(QWidget* widget, double leftTwips)
{
    widget->move(px(leftTwips), widget->y());
}

}  // namespace

// The controls are built before the window is styled and sized, because a resize event runs
// Form_Resize, which uses their pointers.
FrmPrintPreview::FrmPrintPreview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPrintPreview"));
    setWindowTitle(QStringLiteral("미리보기"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    buildControls();
    SetFormStyle(this, true);
    resize(px(kNormalWidth), py(kNormalHeight));
    m_prnOK = false;
    m_emailSand = false;
    HookWheel(this, this);
}

FrmPrintPreview::~FrmPrintPreview()
{
    // Another window may have taken the hook since, and its hook must stay. This also covers a
    // preview destroyed without passing through done().
    if (HookedWheelWindow() == this)
        UnhookWheel();
}

// Creates the controls with Qt parents, which delete them. The event filter is installed last
// because it reaches only the children that exist by then; a control added after that loop would
// keep its keys to itself.
void FrmPrintPreview::buildControls()
{
    m_pnlTop = new SSPanel(QString(), this);
    m_pnlTop->setObjectName(QStringLiteral("pnlTop"));
    m_pnlTop->setGeometry(0, 0, px(kNormalWidth), py(kTopBarHeight));

    m_label1 = new QLabel(QStringLiteral("- 미리보기는 실제출력위치와 다를 수 있습니다."), m_pnlTop);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setGeometry(Twips::toPixelRect(90, 30, 4800, 210));
    m_label2 = new QLabel(QStringLiteral("- 미리보기는 여백이 적용되지 않습니다."), m_pnlTop);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setGeometry(Twips::toPixelRect(90, 240, 4800, 210));

    m_btnSendMail = new chameleonButton(QStringLiteral("메일전송 &S"), m_pnlTop);
    m_btnSendMail->setObjectName(QStringLiteral("btnSendMail"));
    QFont bold = m_btnSendMail->font();
    bold.setBold(true);
    m_btnSendMail->setFont(bold);
    m_btnSendMail->setBackColor(kMailBackColor);
    m_btnSendMail->setGeometry(Twips::toPixelRect(0, kButtonTop, kMailWidth, kButtonHeight));
    // Stays hidden until SyncSendMailView asks for it.
    m_btnSendMail->hide();

    m_btnPrint = new chameleonButton(QStringLiteral("인쇄 F7"), m_pnlTop);
    m_btnPrint->setObjectName(QStringLiteral("btnPrint"));
    m_btnPrint->setGeometry(Twips::toPixelRect(0, kButtonTop, kPrintWidth, kButtonHeight));

    m_btnClose = new chameleonButton(QStringLiteral("닫기 &C"), m_pnlTop);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setGeometry(Twips::toPixelRect(0, kButtonTop, kCloseWidth, kButtonHeight));

    m_pnlList = new SSPanel(QString(), this);
    m_pnlList->setObjectName(QStringLiteral("pnlList"));
    m_pnlList->setGeometry(0, py(kListTop), px(kNormalWidth), py(kNormalHeight - kListTop));

    // The board clips its child: the paper is moved to negative positions and only the part over
    // the board is seen.
    m_picBoard = new QWidget(m_pnlList);
    m_picBoard->setObjectName(QStringLiteral("picBoard"));
    m_picBoard->setAutoFillBackground(true);
    QPalette board = m_picBoard->palette();
    board.setColor(QPalette::Window, Qt::white);
    m_picBoard->setPalette(board);
    m_picBoard->move(px(kBoardInset), py(kBoardInset));

    m_picPaper = new PreviewPaper(m_picBoard);
    m_picPaper->move(0, 0);

    m_vScroll = new QScrollBar(Qt::Vertical, m_pnlList);
    m_vScroll->setObjectName(QStringLiteral("VScroll1"));
    // There is nothing to scroll until Form_Resize knows the sizes.
    m_vScroll->setRange(0, 0);
    m_vScroll->setSingleStep(1);
    m_vScroll->setPageStep(1);
    m_hScroll = new QScrollBar(Qt::Horizontal, m_pnlList);
    m_hScroll->setObjectName(QStringLiteral("HScroll1"));
    m_hScroll->setRange(0, 0);
    m_hScroll->setSingleStep(1);
    m_hScroll->setPageStep(1);
    m_hScroll->hide();

    // Otherwise Enter would press one of these buttons, as a dialog does with its auto-default
    // buttons.
    for (chameleonButton* button : {m_btnSendMail, m_btnPrint, m_btnClose})
        button->setAutoDefault(false);
    connect(m_btnPrint, &QPushButton::clicked, this, &FrmPrintPreview::btnPrint_Click);
    // reject() ends in done(), so closing releases the wheel hook too.
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnSendMail, &QPushButton::clicked, this, &FrmPrintPreview::btnSendMail_Click);
    connect(m_vScroll, &QScrollBar::valueChanged, this, &FrmPrintPreview::VScroll1_Change);
    connect(m_hScroll, &QScrollBar::valueChanged, this, &FrmPrintPreview::placePaperSideways);
    // A page of another size needs new scroll ranges and a new place on the board.
    connect(m_picPaper, &PreviewPaper::paperResized, this, &FrmPrintPreview::Form_Resize);

    // The window sees the keys before its controls; the wheel reaches it through the wheel hook only.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void FrmPrintPreview::showModal()
{
    // The flag is added to the present state; the size set in the constructor remains the one to
    // return to.
    setWindowState(windowState() | Qt::WindowMaximized);
    ExecDialog(*this);
}

// The hook is released while the window still exists and before the dialog ends, so later wheel
// turns do not reach a closed preview.
void FrmPrintPreview::done(int result)
{
    if (HookedWheelWindow() == this)
        UnhookWheel();
    QDialog::done(result);
}

// Number of scroll steps for the part of the paper below the board, rounded to the nearest: a
// paper of 16838 twips on a board of 12000 leaves 4838, which gives 5 steps. A negative difference
// gives 0.
int FrmPrintPreview::scrollMaximum(double paperHeightTwips, double boardHeightTwips)
{
    // A board at least as high as the paper leaves nothing to scroll.
    const int steps = int(std::nearbyint((paperHeightTwips - boardHeightTwips) / kStepTwips));
    return std::max(0, steps);
}

void FrmPrintPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

// Works in twips from the window's pixel size and can be run again at any time. It runs for a
// window resize and for a new paper size.
void FrmPrintPreview::Form_Resize()
{
    // When this returns false the controls keep their former places.
    if (!FrmResizeLimit(this, kMinWidth, kMinHeight))
        return;
    const double innerWidth = twipsX(width());
    const double innerHeight = twipsY(height());

    m_pnlTop->setGeometry(0, 0, px(innerWidth), py(kTopBarHeight));
    // The buttons are placed from the right edge inwards: at a width of 12000, Close starts at
    // 10845, Print at 9270 and Mail at 8115.
    const double closeLeft = innerWidth - kGap - kCloseWidth;
    placeX(m_btnClose, closeLeft);
    const double printLeft = closeLeft - kGap - kPrintWidth;
    placeX(m_btnPrint, printLeft);
    // With Print hidden, Mail takes its place. isHidden() is asked because isVisible() is also
    // false for a button whose window is not on the screen yet.
    placeX(m_btnSendMail, m_btnPrint->isHidden() ? printLeft : printLeft - kGap - kMailWidth);

    const double listHeight = std::max(0.0, innerHeight - kListTop);
    m_pnlList->setGeometry(0, py(kListTop), px(innerWidth), py(listHeight));

    // A paper wider than the board (a landscape page on a small screen) scrolls sideways with a scroll
    // bar under the board, starting at its left edge; a paper that fits stands centred.
    const double boardWidth = std::max(0.0, innerWidth - kScrollBarWidth - 2.0 * kBoardInset);
    // At a width of 12000 the board is 12000 - 255 - 90 = 11655 wide, so a paper of 11906 hangs
    // over by 251.
    const double overhang = m_picPaper->pageWidthTwips() - boardWidth;
    const bool sideways = overhang > 0;
    // The sideways bar takes its height from the board only when it is needed.
    const double boardHeight = std::max(0.0, listHeight - 2.0 * kBoardInset - (sideways ? kScrollBarHeight : 0));
    m_picBoard->setGeometry(px(kBoardInset), py(kBoardInset), px(boardWidth), py(boardHeight));
    m_hScroll->setGeometry(px(kBoardInset), py(kBoardInset + boardHeight), px(boardWidth), py(kScrollBarHeight));
    // Rounded up so that a small overhang still gets a step: 251 / 1000 gives 1.
    m_hScroll->setMaximum(sideways ? int(std::ceil(overhang / kStepTwips)) : 0);
    // Must come before placePaperSideways, which asks whether the bar is hidden.
    m_hScroll->setVisible(sideways);
    // Called directly because the bar sends no signal when its value stays the same, though the
    // board's width may have changed.
    placePaperSideways(m_hScroll->value());

    m_vScroll->setGeometry(px(kBoardInset + boardWidth), py(kBoardInset), px(kScrollBarWidth), py(boardHeight));
    m_vScroll->setMinimum(0);
    // If the new maximum is below the present value, the bar lowers the value and its signal moves
    // the paper along.
    m_vScroll->setMaximum(scrollMaximum(m_picPaper->pageHeightTwips(), boardHeight));
}

void FrmPrintPreview::placePaperSideways(int value)
{
    const double boardWidth = twipsX(m_picBoard->width());
    const double overhang = m_picPaper->pageWidthTwips() - boardWidth;
    // A paper of 11906 on a board of 15000 starts at 1547. When it hangs over by 251, step 1 moves
    // it by 251 instead of 1000.
    if (m_hScroll->isHidden() || overhang <= 0)
        placeX(m_picPaper, (boardWidth - m_picPaper->pageWidthTwips()) / 2);
    else
        // The last step brings the paper's right edge to the board's right edge.
        placeX(m_picPaper, -std::min(kStepTwips * value, overhang));
}

void FrmPrintPreview::ScrollSideways(bool leftward)
{
    const int value = m_hScroll->value();
    // At either end the value stays the same and nothing moves.
    m_hScroll->setValue(leftward ? std::max(0, value - 1) : std::min(m_hScroll->maximum(), value + 1));
}

void FrmPrintPreview::VScroll1_Change(int value)
{
    // Step 3 puts the paper's top 3000 twips above the board's; the sideways position is kept.
    m_picPaper->move(m_picPaper->x(), py(-kStepTwips * value));
}

// Upward means towards the top of the page, so the value falls and the paper itself moves down.
void FrmPrintPreview::ScrollStep(bool upward)
{
    const int value = m_vScroll->value();
    if (upward)
        m_vScroll->setValue(value <= 0 ? 0 : value - 1);
    else
        m_vScroll->setValue(value >= m_vScroll->maximum() ? m_vScroll->maximum() : value + 1);
}

void FrmPrintPreview::MouseWheel(qint32 fwKeys, qint32 zDelta, qint32 xPos, qint32 yPos)
{
    Q_UNUSED(xPos);
    Q_UNUSED(yPos);
    // With Shift held the wheel turns the paper sideways.
    const bool sideways = (fwKeys & WheelKeys::kShift) != 0;
    // Only the sign of zDelta counts: a larger turn is still one step, and 0 does nothing.
    if (zDelta > 0)
        sideways ? ScrollSideways(true) : ScrollStep(true);
    else if (zDelta < 0)
        sideways ? ScrollSideways(false) : ScrollStep(false);
}

// Carries out a key and returns true when it was one of the preview's own, which tells the callers
// not to pass it on.
bool FrmPrintPreview::handleKey(int key)
{
    switch (key) {
    case Qt::Key_F7: btnPrint_Click(); return true;
    case Qt::Key_Up: ScrollStep(true); return true;
    case Qt::Key_Down: ScrollStep(false); return true;
    case Qt::Key_Left: ScrollSideways(true); return true;
    case Qt::Key_Right: ScrollSideways(false); return true;
    case Qt::Key_PageUp:
    // Page Up goes to the very top like Home, and Page Down to the very end like End.
    case Qt::Key_Home: m_vScroll->setValue(0); return true;
    case Qt::Key_PageDown:
    case Qt::Key_End: m_vScroll->setValue(m_vScroll->maximum()); return true;
    case Qt::Key_Escape: m_btnClose->click(); return true;
    default: return false;
    }
}

bool FrmPrintPreview::handlesKey(const QKeyEvent& event)
{
    // Keys with Shift, Ctrl or Alt are left to Qt. The keypad flag is allowed because arrow keys
    // can carry it.
    const bool plain = event.modifiers() == Qt::NoModifier || event.modifiers() == Qt::KeypadModifier;
    return plain && handleKey(event.key());
}

void FrmPrintPreview::keyPressEvent(QKeyEvent* event)
{
    if (!handlesKey(*event))
        QDialog::keyPressEvent(event);
}

bool FrmPrintPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops the key here, so a focused button or scroll bar does not act on it a
    // second time.
    if (event->type() == QEvent::KeyPress && handlesKey(*static_cast<QKeyEvent*>(event)))
        return true;
    // The hook has already turned the wheel into one step; the scroll bar must not add its own.
    if (event->type() == QEvent::Wheel && (watched == m_vScroll || watched == m_hScroll))
        return true;
    return QDialog::eventFilter(watched, event);
}

void FrmPrintPreview::btnPrint_Click()
{
    // Set before the dialog ends, because the caller reads it once showModal returns.
    m_prnOK = true;
    done(QDialog::Accepted);
}

// Call it before showModal: the places of the buttons depend on which are hidden, and a change of
// visibility alone does not run Form_Resize. With bBtnView false and bOnlyMail true, only Close is
// left.
void FrmPrintPreview::SyncSendMailView(const QString& sSendName, const QString& sSendMail, const QString& sRecName,
                                       const QString& sRecMail, const QString& sSubject, bool bBtnView, bool bOnlyMail)
{
    const QString closing = QStringLiteral(") in procedure SyncSendMailView of Form FrmPrintPreview");
    GuardedStep(closing, [&] {
        // Without a mail service the values are dropped; the buttons are still set below.
        if (PageMailService* service = pageMailService())
            service->setMailValues(sSendName, sSendMail, sRecName, sRecMail, sSubject);
    });
    m_btnSendMail->setVisible(bBtnView);
    m_btnPrint->setVisible(!bOnlyMail);
}

void FrmPrintPreview::btnSendMail_Click()
{
    // An empty setting means the notice has not been switched off. Answering No stores nothing, so
    // it appears again next time; the mail goes ahead either way.
    if (GetSetting(g_sAppTitle, QStringLiteral("Config"), kMailNoticeKey).isEmpty()) {
        const int answer = MsgYesNo(QStringLiteral("1페이지만 이메일로 전송됩니다.(2페이지 이상은 지원되지 않습니다.)\r\n\r\n"
                                                   "앞으로 이 메시지를 생략하시겠습니까?"),
                                    QString(), false);
        if (answer == vbYes)
            SaveSetting(g_sAppTitle, QStringLiteral("Config"), kMailNoticeKey, QStringLiteral("1"));
    }
    {
        // The page goes out as a picture written to a private temporary folder, removed with it once the
        // mail windows have closed.
        QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("prtimg-XXXXXX")));
        const QString bitmap = QDir(folder.path()).filePath(QStringLiteral("prtimg.bmp"));
        const QString jpeg = QDir(folder.path()).filePath(QStringLiteral("prtimg.jpg"));
        // The picture is saved as BMP, read back and saved as JPG. The first part that fails skips
        // the rest and raises the error, and the preview then stays open.
        const bool written = GuardedStep(kMailClosing, [&] {
            if (!folder.isValid() || !m_picPaper->image().save(bitmap, "BMP") || !QImage(bitmap).save(jpeg, "JPG"))
                throw AppError(75, QStringLiteral("Path/File access error"));
        });
        if (!written)
            return;
        if (PageMailService* service = pageMailService()) {
            // The path is handed over before the login window opens. showLogin must not return
            // while the file is still needed, since the folder goes at the end of this block.
            service->setFilePath(jpeg);
            service->showLogin(*this);
        }
    }
    // The preview closes after mailing as well, and the rejected result with m_prnOK still false
    // tells the caller not to print.
    done(QDialog::Rejected);
}
