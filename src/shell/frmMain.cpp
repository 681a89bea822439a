/*
 * Runs the main window: menus and toolbar lead from a caption to a window or command name, and
 * ChildWindowRegistry decides which of these entries are enabled. Child windows open through
 * openChild, which brings an open one forward instead of making a second. The constructor builds
 * the toolbar before it styles the user panel, since the toolbar's code creates that panel. Later
 * resizes arrive through eventFilter, which redraws the background or moves the panel. Closing
 * asks the automatic backup first and unloads the windows only after it agrees.
 */
#include "shell/frmMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "AppVersion.h"
#include "core/AppError.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/SettingsStore.h"
#include "core/modDate2.h"
#include "core/modMsgBox.h"
#include "db/modMDB_Func.h"
#include "db/modMain_dbPatch.h"
#include "movements/repo/MovementRepo.h"
#include "shell/ChildWindowRegistry.h"
#include "ui/DialogService.h"
#include "ui/FrmProgress.h"
#include "shell/MaintenanceServices.h"
#include "shell/UpgradeProgressWindow.h"
#include "ui/SSPanel.h"
#include "ui/Twips.h"
#include "shell/frmAbout.h"
#include "ui/modBasic.h"
#include "shell/modMain.h"

namespace {

// The menu captions that the toolbar's texts stand for.
struct ToolbarTarget {
    // Compared as UTF-8 with the text a toolbar entry passes on, so it must match the caption in
    // buildToolbar letter for letter; a click on an unmatched text does nothing.
    const char* text;
    // The name the registry creates the window under, and the objectName findChildWindow looks for
    // later.
    const char* window;
};
constexpr ToolbarTarget kButtonTargets[] = {
    {"거래처", "FrmClient_Admin"}, {"현장관리", "FrmSite_Admin"},       {"물품관리", "FrmProduct_Admin"},
    {"전표관리", "FrmBill_Admin"}, {"물품관리II", "FrmProdInfo_Admin"},
};
// Kept apart from the button table because each click handler searches its own. The spelling is
// the drop-down's: "거래처관리" here, but "거래처 관리" with a space in the menu bar.
constexpr ToolbarTarget kDropDownTargets[] = {
    {"거래처관리", "FrmClient_Admin"},
    {"거래처-현장 관리", "FrmClient_Site"},
    {"현장관리", "FrmSite_Admin"},
    {"현장-거래처 관리", "FrmSite_Client"},
};

/// A toolbar icon whose disabled look is plainly off: grey and faint. The style's own disabled form
/// of a dark icon stays almost as dark as the icon, so a disabled button looks enabled but for its
/// grey caption.
QIcon toolbarIcon(const QIcon& source, const QSize& size)
{
    QIcon icon;
    // One pixmap for ordinary screens and one for screens of double density, each with its faded
    // partner.
    for (const qreal ratio : {1.0, 2.0}) {
        const QPixmap normal = source.pixmap(size, ratio);
        icon.addPixmap(normal, QIcon::Normal);
        // This format keeps colour and alpha unmultiplied in 32 bits, which the QRgb access below
        // and the separate change of alpha rely on.
        QImage faded = normal.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < faded.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(faded.scanLine(y));
            for (int x = 0; x < faded.width(); ++x) {
                // Contrast shrinks to three fifths towards white: black (0) becomes 255 - 153 =
                // 102, and white stays 255. Alpha falls to two fifths, so an opaque 255 becomes
                // 102 and a clear pixel stays clear.
                const int grey = 255 - (255 - qGray(line[x])) * 3 / 5;
                line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
            }
        }
        QPixmap disabled = QPixmap::fromImage(faded);
        // Keeps the faded pixmap at the same logical size as the normal one on a dense screen.
        disabled.setDevicePixelRatio(normal.devicePixelRatio());
        icon.addPixmap(disabled, QIcon::Disabled);
    }
    return icon;
}

// The goods classes whose movements the Shift+Ctrl gesture deletes.
const QString kSmallEquipment = QStringLiteral("소형장비");
const QString kSurveying = QStringLiteral("측량기");
// Passed to both the query and the delete, so that the rows counted and the rows removed are
// chosen by the same kind.
const QString kVoucherKind = QStringLiteral("전표");

}  // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent), m_mdi(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmMain"));
    // The window deletes itself after an accepted close, so it must be created with new and not
    // used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The area's visible surface is its viewport, so the resizes that matter to the background are
    // watched there.
    m_mdi->viewport()->installEventFilter(this);
    setCentralWidget(m_mdi);
    if (windowIcon().isNull())
        setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));

    // Load, in order: caption, status bar, user panel, background, toolbar icons.
    setWindowTitle(captionText(homePageHost()));
    buildMenus();
    buildToolbar();
    buildStatusBar();
    SetTitleLabelStyle(m_pnlUserName);
    LoadMainBG(*this);
    resize(1024, 720);
}

frmMain::~frmMain() = default;

QString frmMain::captionText(const QString& host)
{
    const QString caption =
        QStringLiteral("TalvoSoft ") + AppState::applicationTitle() + QStringLiteral(" Ver.")
        + QStringLiteral("%1.%2.%3").arg(EQUIP_VERSION_MAJOR).arg(EQUIP_VERSION_MINOR).arg(EQUIP_VERSION_REVISION);
    // Without a home-page host the caption ends with the version, not with a dangling "홈페이지 - ".
    if (host.trimmed().isEmpty())
        return caption;
    return caption + QStringLiteral("           홈페이지 - ") + host;
}

QString frmMain::homePageHost()
{
    return GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("HomePageHost"));
}

QString frmMain::supportMessageText()
{
    const QString crlf = QStringLiteral("\r\n");
    // Put together at each click of the menu entry, so it names the database file in use at that
    // moment.
    return QStringLiteral("DB관련 문제발생시") + crlf + crlf + g_sDBFile + crlf + crlf
           + QStringLiteral("파일을 당사 홈페이지의 좌측메뉴 [문의/AS요청]에 올려주시고,") + crlf + crlf
           + QStringLiteral("문제 내용을 자세히 적어주시면 담당자가 확인후 답변드립니다.") + crlf + crlf
           + QString(59, QLatin1Char('-'));
}

QAction* frmMain::addItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QAction* frmMain::addChildItem(QMenu* menu, const char* name, const QString& caption, const QString& window)
{
    QAction* action = addItem(menu, name, caption);
    // Decided once, while the menus are built: a window must be registered before frmMain is
    // constructed, or its entry stays disabled.
    action->setEnabled(ChildWindowRegistry::hasChild(window));
    // The name is captured by value because the click comes long after the parameter is gone.
    connect(action, &QAction::triggered, this, [this, window] { openChild(window); });
    return action;
}

QAction* frmMain::addCommandItem(QMenu* menu, const char* name, const QString& caption, const QString& command)
{
    QAction* action = addItem(menu, name, caption);
    // Commands follow the same rule as child windows: registered before the menus are built, or
    // disabled.
    action->setEnabled(ChildWindowRegistry::hasCommand(command));
    connect(action, &QAction::triggered, this, [this, command] { ChildWindowRegistry::runCommand(command, this); });
    return action;
}

void frmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    auto menu = [bar](const char* name, const QString& caption) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        // The menu and its entry in the bar share one name, so a search by name has to give the
        // type as well.
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };

    QMenu* basic = menu("mnuBasic", QStringLiteral("기초관리(&B)"));
    addCommandItem(basic, "mnuBasic_Office", QStringLiteral("사업장 정보"), QStringLiteral("FrmOffice_Sub"));
    addChildItem(basic, "mnuBasic_User", QStringLiteral("사용자 관리"), QStringLiteral("FrmUser_Admin"));

    QMenu* client = menu("mnuClient", QStringLiteral("거래처관리(&C)"));
    addChildItem(client, "mnuBasic_Client", QStringLiteral("거래처 관리"), QStringLiteral("FrmClient_Admin"));
    addChildItem(client, "mnuBasic_ClientSite", QStringLiteral("거래처-현장 관리"), QStringLiteral("FrmClient_Site"));

    QMenu* site = menu("mnuSite", QStringLiteral("현장관리(&S)"));
    addChildItem(site, "mnuBasic_Field", QStringLiteral("현장 관리"), QStringLiteral("FrmSite_Admin"));
    addChildItem(site, "mnuBasic_SiteClient", QStringLiteral("현장-거래처 관리"), QStringLiteral("FrmSite_Client"));

    QMenu* product = menu("mnuProduct", QStringLiteral("물품관리(&P)"));
    addChildItem(product, "mnuProduct_Total", QStringLiteral("물품관리"), QStringLiteral("FrmProduct_Admin"));
    addChildItem(product, "mnuProduct_Move", QStringLiteral("입고,출고 관리"), QStringLiteral("FrmProdMove_Admin"));
    QAction* bs = addChildItem(product, "mnuProduct_BS", QStringLiteral("매입,매출 관리"), QStringLiteral("FrmProdBS_Admin"));
    // Hidden and disabled whatever the registry says. This has to follow addChildItem, which sets
    // the enabled state from the registry.
    bs->setVisible(false);
    bs->setEnabled(false);
    addChildItem(product, "mnuProduct_SimpleMove", QStringLiteral("간편 입고"), QStringLiteral("FrmProdMove_Simple"));
    addChildItem(product, "mnuBasic_Prod_Info", QStringLiteral("물품관리II"), QStringLiteral("FrmProdInfo_Admin"));
    addChildItem(product, "mnuProduct_Repair", QStringLiteral("물품 이력 관리"), QStringLiteral("FrmRepair_Admin"));

    QMenu* bill = menu("mnuBill", QStringLiteral("전표관리"));
    addChildItem(bill, "mnuBasic_Bill", QStringLiteral("전표 관리"), QStringLiteral("FrmBill_Admin"));

    QMenu* account = menu("mnuAccount", QStringLiteral("현금출납장"));
    addChildItem(account, "mnuAccount_Edit", QStringLiteral("현금출납장"), QStringLiteral("FrmAccount_Edit"));

    QMenu* report = menu("mnuReport", QStringLiteral("보고서(&R)"));
    // The position picks the window: the third caption, at index 2, becomes mnuReport_3 and opens
    // FrmReport_3. A caption inserted in the middle would shift all later ones to other windows,
    // and the loop's 10 must equal the number of captions.
    const char* const reportCaptions[] = {"정산집계표",         "입,출고 집계표",        "재고 현황 - 물품",
                                          "경차량 현황",        "사용료 징구내역서",     "업체별 사용료 징구내역서",
                                          "원가내역 및 매출액", "장비사용료 손익대비표", "손익 분석",
                                          "업무 실적 보고"};
    for (int i = 0; i < 10; ++i) {
        const QByteArray name = "mnuReport_" + QByteArray::number(i + 1);
        addChildItem(report, name.constData(), QString::fromUtf8(reportCaptions[i]), QStringLiteral("FrmReport_%1").arg(i + 1));
    }

    QMenu* tools = menu("mnuETCRoot", QStringLiteral("보조관리(&T)"));
    QAction* backup = addItem(tools, "mnuTool_Backup", QStringLiteral("데이터 백업"));
    // Looked up once for the enabled state; runBackup asks for the services again when clicked.
    backup->setEnabled(maintenanceServices() != nullptr);
    connect(backup, &QAction::triggered, this, &frmMain::runBackup);
    tools->addSeparator();
    addCommandItem(tools, "mnuFile_NetWork", QStringLiteral("네트워크 설정"), QStringLiteral("FrmTool_NTSetup"));
    tools->addSeparator();
    QMenu* bg = tools->addMenu(QStringLiteral("바탕화면 설정"));
    bg->setObjectName(QStringLiteral("mnuTool_bgsetup_root"));
    bg->menuAction()->setObjectName(QStringLiteral("mnuTool_bgsetup_root"));
    // The position plus one is the action number handed to MainBGMenu, so the order must not
    // change on its own. The separators before 3 and 6 take no number.
    const char* const bgCaptions[] = {"Logo 타일형 배치", "Logo 가운데 배치", "Logo 이미지 변경", "Logo 없애기",
                                      "Logo 기본 이미지", "배경색 변경",      "기본 배경색"};
    for (int action = 1; action <= 7; ++action) {
        if (action == 3 || action == 6)
            bg->addSeparator();
        const QByteArray name = "mnuTool_bgsetup" + QByteArray::number(action);
        QAction* a = addItem(bg, name.constData(), QString::fromUtf8(bgCaptions[action - 1]));
        // The number is captured by value; by reference, the click would read a loop variable that
        // no longer exists.
        connect(a, &QAction::triggered, this, [this, action] { MainBGMenu(action, *this); });
    }
    tools->addSeparator();
    QAction* reinstall = addItem(tools, "mnuETCRoot_Install", QStringLiteral("프로그램 자동 재설치"));
    reinstall->setEnabled(maintenanceServices() != nullptr);
    connect(reinstall, &QAction::triggered, this, &frmMain::runReinstall);

    // These entries sit directly in the menu bar and run their command on a click, with no menu to
    // open.
    auto barCommand = [this, bar](const char* name, const QString& caption, const QString& command) {
        QAction* a = bar->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(ChildWindowRegistry::hasCommand(command));
        connect(a, &QAction::triggered, this, [this, command] { ChildWindowRegistry::runCommand(command, this); });
    };
    barCommand("mnuSupport", QStringLiteral("원격지원(&E)"), QStringLiteral("GoRemoteSupport"));
    barCommand("mnuHomePage", QStringLiteral("홈페이지(&H)"), QStringLiteral("GoHomePage"));

    m_windowMenu = menu("mnuWindow", QStringLiteral("창(&W)"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &frmMain::fillWindowMenu);
    // Gives the menu its entries before the first opening as well; later openings refill it
    // through aboutToShow.
    fillWindowMenu();

    QMenu* help = menu("mnuHelp", QStringLiteral("도움말(&H)"));
    addItem(help, "mnuHelp_UseHelp", QStringLiteral("사용설명서"))->setVisible(false);
    QAction* as = addItem(help, "mnuHelp_AS", QStringLiteral("A/S발생시      (&A)"));
    connect(as, &QAction::triggered, this, [] { MsgInfo(supportMessageText(), QString()); });
    help->addSeparator();
    QAction* about = addItem(help, "mnuHelp_instruction", QStringLiteral("프로그램 안내 (&G)"));
    connect(about, &QAction::triggered, this, [this] {
        // The box lives on the stack, so it exists just for the time ExecDialog runs it.
        frmAbout box(this);
        ExecDialog(box);
    });

    QAction* exit = bar->addAction(QStringLiteral("종료(&X)"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    // Leaves through close(), so closeEvent and its backup also apply to this entry.
    connect(exit, &QAction::triggered, this, &QWidget::close);
}

void frmMain::fillWindowMenu()
{
    // Clearing deletes the menu's own actions and their connections with them, so no entry for a
    // closed window is left from the last filling.
    m_windowMenu->clear();
    QAction* closeAll = m_windowMenu->addAction(QStringLiteral("모든 창 닫기(&C)"));
    closeAll->setObjectName(QStringLiteral("mnuWindow_AllClose"));
    // The name given is this window's own objectName, the same one closeEvent passes.
    connect(closeAll, &QAction::triggered, this, [] { UnloadAllForms(QStringLiteral("frmMain")); });
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList();
    if (!windows.isEmpty())
        m_windowMenu->addSeparator();
    for (QMdiSubWindow* sub : windows) {
        QAction* a = m_windowMenu->addAction(sub->windowTitle());
        a->setCheckable(true);
        a->setChecked(sub == m_mdi->activeSubWindow());
        // The pointer comes from the list of windows open at this filling, and the next opening
        // replaces the entry.
        connect(a, &QAction::triggered, this, [this, sub] { m_mdi->setActiveSubWindow(sub); });
    }
}

void frmMain::buildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Toolbar1"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(20, 20));
    m_toolbar->setFixedHeight(Twips::toPixelsY(555) + 8);

    // The caption is more than a label: the click handler gets it as the key to the target table.
    // The index only goes into the object name and counts separators too, so after button 3 comes
    // 5.
    auto button = [this](int index, const QString& caption, QStyle::StandardPixmap icon, const QStringList& dropDown) {
        auto* b = new QToolButton(m_toolbar);
        b->setObjectName(QStringLiteral("Toolbar1_Button%1").arg(index));
        b->setText(caption);
        b->setIcon(toolbarIcon(style()->standardIcon(icon), m_toolbar->iconSize()));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        connect(b, &QToolButton::clicked, this, [this, caption] { ToolbarButtonClick(caption); });
        if (!dropDown.isEmpty()) {
            auto* menu = new QMenu(b);
            for (const QString& item : dropDown)
                connect(menu->addAction(item), &QAction::triggered, this, [this, item] { ToolbarDropDownClick(item); });
            b->setMenu(menu);
            // A click on the button itself still opens its window; only the arrow beside it opens
            // the menu.
            b->setPopupMode(QToolButton::MenuButtonPopup);
        }
        // Callers get the toolbar's action rather than the button, since a toolbar shows and hides
        // an added widget through its action.
        return m_toolbar->addWidget(b);
    };
    const auto enabledFor = [](const char* window) { return ChildWindowRegistry::hasChild(QString::fromLatin1(window)); };

    button(1, QStringLiteral("거래처"), QStyle::SP_DirHomeIcon,
           {QStringLiteral("거래처관리"), QStringLiteral("거래처-현장 관리")})
        ->setEnabled(enabledFor("FrmClient_Admin"));
    button(2, QStringLiteral("현장관리"), QStyle::SP_DriveNetIcon,
           {QStringLiteral("현장관리"), QStringLiteral("현장-거래처 관리")})
        ->setEnabled(enabledFor("FrmSite_Admin"));
    button(3, QStringLiteral("물품관리"), QStyle::SP_DriveHDIcon, {})->setEnabled(enabledFor("FrmProduct_Admin"));
    m_toolbar->addSeparator();
    button(5, QStringLiteral("전표관리"), QStyle::SP_FileDialogDetailedView, {})->setEnabled(enabledFor("FrmBill_Admin"));
    m_toolbar->addSeparator();
    button(7, QStringLiteral("물품관리II"), QStyle::SP_FileDialogInfoView, {})->setEnabled(enabledFor("FrmProdInfo_Admin"));
    m_toolbar->addSeparator();
    // Kept out of sight together with the separator behind it; it still holds its number, so the
    // last button remains 11.
    QAction* backup = button(9, QStringLiteral("백업"), QStyle::SP_DialogSaveButton, {});
    backup->setVisible(false);
    backup->setEnabled(false);
    m_toolbar->addSeparator()->setVisible(false);
    button(11, QStringLiteral("종료"), QStyle::SP_DialogCloseButton, {});
    m_toolbar->addSeparator();

    // The panel is a child of the toolbar but not added to its layout, so nothing moves it except
    // placeUserPanel.
    m_pnlUserName = new SSPanel(QString(), m_toolbar);
    m_pnlUserName->setObjectName(QStringLiteral("pnlUserName"));
    m_pnlUserName->resize(Twips::toPixelsX(3885), Twips::toPixelsY(540));
    // The x of 0 is provisional: the toolbar's first watched resize moves the panel to the right
    // edge.
    m_pnlUserName->move(0, Twips::toPixelsY(30));
    m_pnlUserName->installEventFilter(this);
    // Installed after the panel exists, because a resize of the toolbar leads to placeUserPanel,
    // which uses the panel.
    m_toolbar->installEventFilter(this);
}

void frmMain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    auto panel = [bar](int index, int minimumWidth, bool stretch) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(index));
        label->setMinimumWidth(minimumWidth);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // A stretch of 1 lets the file panel take the width that the others leave over.
        bar->addPermanentWidget(label, stretch ? 1 : 0);
        return label;
    };
    m_dateLabel = panel(1, 90, false);
    QLabel* weekday = panel(2, 40, false);
    m_timeLabel = panel(3, 90, false);
    QLabel* file = panel(4, 200, true);
    weekday->setAlignment(Qt::AlignCenter);
    weekday->setText(GetWeekName(Clock::today(), true));
    file->setText(g_sDBFile);
    // The timer first fires after a second, so this call fills the date and the time until then.
    // It needs both labels created above.
    refreshClock();
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("StatusBar1_Clock"));
    connect(timer, &QTimer::timeout, this, &frmMain::refreshClock);
    timer->start(1000);
}

void frmMain::refreshClock()
{
    const QDateTime now = Clock::now();
    m_dateLabel->setText(now.date().toString(QStringLiteral("yyyy-MM-dd")));
    // Korean time format whatever the system's language is.
    m_timeLabel->setText(QLocale(QLocale::Korean, QLocale::SouthKorea).toString(now.time(), QLocale::ShortFormat));
}

bool frmMain::openChild(const QString& name)
{
    // Works only when the created window carries the registry name as its objectName; otherwise
    // each call would open another copy.
    if (QMdiSubWindow* open = findChildWindow(name)) {
        if (open->isMinimized())
            open->showNormal();
        m_mdi->setActiveSubWindow(open);
        if (open->widget())
            open->widget()->setFocus();
        return true;
    }
    // Null for a name that yields no window; the caller then gets false and nothing has changed.
    QWidget* window = ChildWindowRegistry::createChild(name);
    if (!window)
        return false;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = m_mdi->addSubWindow(window);
    // Without this a closed sub-window would merely be hidden and stay in the area's list, where
    // findChildWindow would find it again.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    m_mdi->setActiveSubWindow(sub);
    window->setFocus();
    return true;
}

QMdiSubWindow* frmMain::findChildWindow(const QString& name) const
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        // An exact comparison, case included, unlike the caller lists of WindowCalls.
        if (sub->widget() && sub->widget()->objectName() == name)
            return sub;
    }
    return nullptr;
}

void frmMain::ToolbarButtonClick(const QString& caption)
{
    // Handled before the table, because this caption stands for no child window.
    if (caption == QStringLiteral("종료")) {
        close();
        return;
    }
    for (const ToolbarTarget& t : kButtonTargets) {
        if (caption == QString::fromUtf8(t.text)) {
            openChild(QString::fromLatin1(t.window));
            return;
        }
    }
}

void frmMain::ToolbarDropDownClick(const QString& itemText)
{
    for (const ToolbarTarget& t : kDropDownTargets) {
        if (itemText == QString::fromUtf8(t.text)) {
            openChild(QString::fromLatin1(t.window));
            return;
        }
    }
}

void frmMain::runBackup()
{
    MaintenanceServices* services = maintenanceServices();
    // A true result closes the program's window. The flag m_skipBackup is left alone here, so
    // closeEvent still asks for the automatic backup.
    if (services && services->ExecBackUp(0, false, QString()))
        close();
}

void frmMain::runReinstall()
{
    MaintenanceServices* services = maintenanceServices();
    if (services && services->GoReInst(QStringLiteral("DBS"), QStringLiteral("duvane.exe"))) {
        // Must be set before close(), which runs closeEvent at once and reads the flag there.
        m_skipBackup = true;
        close();
    }
}

void frmMain::UserPanelGesture(int shiftState)
{
    // The state is a sum of Shift 1, Ctrl 2 and Alt 4, and it must match exactly: 7 is all three
    // keys, 3 is Shift and Ctrl without Alt. Any other sum does nothing.
    if (shiftState == 7) {
        UpgradeProgressWindow progress;
        MsgPlain(DBPatch(&progress) ? QStringLiteral("DB Update 성공") : QStringLiteral("DB Update 실패"));
    } else if (shiftState == 3) {
        deleteEquipmentMovements();
    }
}

// Deletes the movement rows of small equipment and surveying instruments. Asked first, voucher items
// left alone (a row without a kind is no voucher item), and all in one transaction: a failed delete
// leaves every row in place.
void frmMain::deleteEquipmentMovements()
{
    std::vector<qint64> rowProducts;
    try {
        rowProducts = MovementRepo::movedProductsOfClasses({kSmallEquipment, kSurveying}, kVoucherKind);
    } catch (const AppError& e) {
        ShowDBQueryFailure(e);
        return;
    }
    // Nothing to delete ends the gesture silently, before any question.
    if (rowProducts.empty())
        return;
    // Each entry counts as one movement row: the length is the number named in the question and
    // the range of the progress bar.
    const int rows = int(rowProducts.size());

    // The two class names are filled in by one call, so a percent sign inside them could not be
    // mistaken for a place marker; the count then takes %3.
    const QString question = QStringLiteral("%1, %2 물품의 입고/출고 자료 %3건을 모두 삭제합니다.\r\n"
                                            "삭제한 자료는 되돌릴 수 없습니다. 계속하시겠습니까?")
                                 .arg(kSmallEquipment, kSurveying)
                                 .arg(rows);
    // Any answer other than yes leaves before the first write.
    if (MsgYesNo(question, QStringLiteral("삭제"), false) != vbYes)
        return;

    FrmProgress& progress = FrmProgress::instance();
    progress.SetFormMode(QStringLiteral("frmMain"), rows);
    // Stays false when the delete throws, which keeps the success message from showing.
    bool deleted = false;
    try {
        deleted = MovementRepo::removeMovesOfProducts(rowProducts, kVoucherKind, [&progress] { progress.ProgInc(); });
    } catch (const AppError& e) {
        MsgError(QStringLiteral("자료를 삭제하지 못했습니다."), e);
    }
    // The catch above does not return, so the progress window is unloaded after an AppError as
    // well, and before the closing message.
    FrmProgress::Unload();
    if (deleted)
        ShowFloatMsg(QStringLiteral("자료를 삭제하였습니다."));
    else
        MsgInfo(QStringLiteral("수정된 내용이 없거나, 자료저장을 실패하였습니다."));
}

void frmMain::placeUserPanel()
{
    if (QMainWindow::isMinimized() || !m_toolbar)
        return;
    // With a toolbar 1024 pixels wide and a panel 259 wide, the panel starts at x 765.
    m_pnlUserName->move(m_toolbar->width() - m_pnlUserName->width(), m_pnlUserName->y());
    // Keeps the panel above the tool buttons where a narrow window makes them overlap.
    m_pnlUserName->raise();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    MaintenanceServices* services = maintenanceServices();
    // A false result of the automatic backup stops the close, and the window stays open with its
    // children untouched. The backup is passed over after a started reinstall and when there are
    // no maintenance services.
    if (!m_skipBackup && services && !services->ExecBackUpAuto(g_sDBPath + QLatin1Char('/'))) {
        event->ignore();
        return;
    }
    // Only past the backup check, since unloaded windows could not be brought back if the close
    // were refused.
    UnloadAllForms(objectName());
    FreeMainBG();
    event->accept();
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        ReDrawMainBG(*this);
        // While minimized the panel is not placed, so the change back to a normal window has to
        // place it.
        placeUserPanel();
    }
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mdi->viewport() && event->type() == QEvent::Resize) {
        ReDrawMainBG(*this);
    } else if (watched == m_toolbar && event->type() == QEvent::Resize) {
        placeUserPanel();
    } else if (watched == m_pnlUserName && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const Qt::KeyboardModifiers mods = mouse->modifiers();
            // Packs the keys into the sum UserPanelGesture expects: Shift and Ctrl give 1 | 2 = 3.
            UserPanelGesture((mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::ControlModifier ? 2 : 0)
                             | (mods & Qt::AltModifier ? 4 : 0));
        }
        // Every mouse press on the panel ends here, also one of another button. The resize
        // branches above fall through instead, so the widgets still handle their own resize.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::setBackColor(quint32 bgr)
{
    m_backColor = bgr;
    // Also replaces a background picture, as both share the area's one brush. The top byte is
    // masked off for the brush only; the member keeps the full value.
    m_mdi->setBackground(colorFromBgr(bgr & 0xFFFFFF));
}

bool frmMain::isMinimized() const
{
    // The qualified name is needed: a plain isMinimized() would call this method again without
    // end.
    return QMainWindow::isMinimized();
}

bool frmMain::isVisible() const
{
    return QMainWindow::isVisible();
}

QSize frmMain::clientSize() const
{
    // The area left for child windows, without menus, toolbar, status bar and scroll bars.
    return m_mdi->viewport()->size();
}

void frmMain::setBackgroundPicture(const QImage& picture)
{
    // A pixmap brush repeats, so a picture smaller than the area is tiled over it.
    m_mdi->setBackground(QBrush(QPixmap::fromImage(picture)));
    m_mdi->viewport()->update();
}

void frmMain::clearBackgroundPicture()
{
    // Falls back to the colour last given to setBackColor.
    m_mdi->setBackground(colorFromBgr(m_backColor & 0xFFFFFF));
    m_mdi->viewport()->update();
}
