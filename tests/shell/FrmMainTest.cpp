#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

#include "core/AppState.h"
#include "core/Clock.h"
#include "core/modDate2.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "shell/ChildWindow.h"
#include "shell/ChildWindowRegistry.h"
#include "ui/DialogService.h"
#include "shell/MaintenanceServices.h"
#include "ui/ProcessLauncher.h"
#include "core/SettingsStore.h"
#include "shell/frmAbout.h"
#include "shell/frmMain.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"
#include "support/TextShownWhole.h"
#include "support/WindowLook.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"

namespace {

// Answers backup and reinstall requests from three flags and writes each call down as text, so a
// test can compare the calls and their order as one list. By default an exit backup agrees to the
// closing, while a backup or reinstall asked for by a command reports that it did not start.
class FakeMaintenance : public MaintenanceServices {
public:
    bool ExecBackUp(int nMode, bool bNoQuestion, const QString& folder) override
    {
        // The bool is written as a number and an empty folder leaves nothing after the last comma:
        // mode 0, false and no folder give "ExecBackUp(0,0,)". The folder is filled in last, so a
        // percent sign in a path is not taken for a place marker.
        calls << QStringLiteral("ExecBackUp(%1,%2,%3)").arg(nMode).arg(bNoQuestion).arg(folder);
        return backupAnswer;
    }
    bool ExecBackUpAuto(const QString& folder) override
    {
        calls << QStringLiteral("ExecBackUpAuto(%1)").arg(folder);
        return autoAnswer;
    }
    bool GoReInst(const QString& folderName, const QString& fileName) override
    {
        calls << QStringLiteral("GoReInst(%1,%2)").arg(folderName, fileName);
        return reinstallAnswer;
    }
    QStringList calls;
    bool backupAnswer = false;
    // False refuses the exit: the main window then stays open together with its children.
    bool autoAnswer = true;
    bool reinstallAnswer = false;
};

// The list windows that exist so far in these tests: plain widgets registered under the window names.
const QStringList kRegistered = {QStringLiteral("FrmClient_Admin"), QStringLiteral("FrmClient_Site"),
                                 QStringLiteral("FrmSite_Admin"), QStringLiteral("FrmProduct_Admin"),
                                 QStringLiteral("FrmReport_3")};

// One main window per test, over a new database in the test's own folder. Some commands end with
// the window being deleted, so window is a QPointer that turns null by itself; a test that goes on
// after such a command must not use it unchecked.
class FrmMainTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_THROW(CreateNewDatabase(folder.filePath(QStringLiteral("dbMain.mdb")), QString()));
        ASSERT_TRUE(DBConnect(folder.filePath(QStringLiteral("dbMain.mdb")), QString()));
        // Set before frmMain is built: the status bar shows g_sDBFile, and the exit backup is
        // asked for this same folder with a slash behind it.
        g_sDBPath = folder.path();
        g_sDBFile = folder.filePath(QStringLiteral("dbMain.mdb"));
        for (const QString& name : kRegistered) {
            // The name is captured by value because the factory runs long after the loop has
            // ended. It counts constructions, so a command that merely brings an open window to
            // the front leaves the count at 1.
            ChildWindowRegistry::registerChild(name, [name] {
                auto* w = new QWidget;
                w->setWindowTitle(name);
                ++created[name];
                return w;
            });
        }
        // Installed, like the registered names, before the window exists, because commands are
        // enabled by what they find behind them.
        setMaintenanceServices(&maintenance);
        created.clear();
        window = new frmMain;
        window->show();
    }
    void TearDown() override
    {
        setMaintenanceServices(nullptr);
        maintenance.autoAnswer = true;
        if (window)
            window->close();
        // No event loop runs here, so a deletion that the closing queued would stay pending.
        // Sending it now lets the QPointer turn null before the next line looks at it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deletes a window that is still there, for example one that refused to close; on a null
        // pointer delete does nothing. It comes before the registry and the database are taken
        // away, so the window does not outlive them.
        delete window.data();
        ChildWindowRegistry::clear();
        DBTerminate();
    }

    QAction* action(const char* name) { return window->findChild<QAction*>(QString::fromLatin1(name)); }
    // Counts the MDI children whose inner widget carries the name. The factories above set only a
    // title, so the object name compared here is given by the code that opens the child.
    int openCount(const QString& name)
    {
        int n = 0;
        for (QMdiSubWindow* sub : window->mdiArea()->subWindowList())
            n += sub->widget() && sub->widget()->objectName() == name;
        return n;
    }
    // Gives an empty string when no child is active, so a comparison with a window name fails
    // instead of reading through a null pointer.
    QString activeName()
    {
        QMdiSubWindow* sub = window->mdiArea()->activeSubWindow();
        return sub && sub->widget() ? sub->widget()->objectName() : QString();
    }

    TestProgramFolder folder;
    FakeMaintenance maintenance;
    QPointer<frmMain> window;
    // Static, so the factories can count without holding a pointer to a fixture. It therefore
    // outlives a single test, and SetUp has to empty it.
    static inline QHash<QString, int> created;
};

// Reaches the same windows by menu, toolbar button and drop-down text. Three things must hold
// after each step: the window is the active one, it is open once, and its factory ran once. The
// last check also catches a window that was closed and built again, which the open count alone
// would miss.
TEST_F(FrmMainTest, EveryCommandOpensItsSingleWindow)
{
    action("mnuBasic_Client")->trigger();
    EXPECT_EQ(QStringLiteral("FrmClient_Admin"), activeName());
    action("mnuBasic_Field")->trigger();
    EXPECT_EQ(QStringLiteral("FrmSite_Admin"), activeName());
    // The same command again brings the open window to the front; no second copy.
    window->ToolbarButtonClick(QStringLiteral("거래처"));
    EXPECT_EQ(QStringLiteral("FrmClient_Admin"), activeName());
    window->ToolbarDropDownClick(QStringLiteral("거래처관리"));
    EXPECT_EQ(1, openCount(QStringLiteral("FrmClient_Admin")));
    EXPECT_EQ(1, created.value(QStringLiteral("FrmClient_Admin")));

    struct Case {
        const char* how;
        std::function<void()> act;
        QString window;
    };
    // Several entries lead to a window that an earlier one already opened, so the list tests
    // opening as well as reuse. The order matters at the end: FrmReport_3 comes last and is
    // therefore the window that must still be active after the unmatched texts.
    const Case cases[] = {
        {"menu 거래처-현장 관리", [&] { action("mnuBasic_ClientSite")->trigger(); }, QStringLiteral("FrmClient_Site")},
        {"drop-down 거래처-현장 관리", [&] { window->ToolbarDropDownClick(QStringLiteral("거래처-현장 관리")); },
         QStringLiteral("FrmClient_Site")},
        {"button 현장관리", [&] { window->ToolbarButtonClick(QStringLiteral("현장관리")); }, QStringLiteral("FrmSite_Admin")},
        {"drop-down 현장관리", [&] { window->ToolbarDropDownClick(QStringLiteral("현장관리")); },
         QStringLiteral("FrmSite_Admin")},
        {"button 물품관리", [&] { window->ToolbarButtonClick(QStringLiteral("물품관리")); }, QStringLiteral("FrmProduct_Admin")},
        {"menu 물품관리", [&] { action("mnuProduct_Total")->trigger(); }, QStringLiteral("FrmProduct_Admin")},
        {"menu 재고 현황 - 물품", [&] { action("mnuReport_3")->trigger(); }, QStringLiteral("FrmReport_3")},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(c.window, activeName()) << c.how;
        EXPECT_EQ(1, openCount(c.window)) << c.how;
        EXPECT_EQ(1, created.value(c.window)) << c.how;
    }
    // Texts that match no button do nothing.
    window->ToolbarButtonClick(QStringLiteral("거래처 "));
    // The texts are matched exactly: one space too many, at the end above or in the middle here,
    // is enough to find no button.
    window->ToolbarDropDownClick(QStringLiteral("현장 관리"));
    EXPECT_EQ(QStringLiteral("FrmReport_3"), activeName());
    // Client_Admin, Site_Admin, Client_Site, Product_Admin and Report_3 make five, one for each
    // registered name, however many commands were run.
    EXPECT_EQ(5, window->mdiArea()->subWindowList().size());
}

// A command whose window is not registered stays visible but disabled, while a few commands are
// hidden altogether. The fixture registers five names, so mnuBasic_Client has a window to open and
// mnuBasic_User has none.
TEST_F(FrmMainTest, CommandsWithoutTheirWindowAreDisabledAndTheHiddenOnesHidden)
{
    EXPECT_TRUE(action("mnuBasic_Client")->isEnabled());
    EXPECT_FALSE(action("mnuBasic_User")->isEnabled());
    EXPECT_FALSE(action("mnuReport_1")->isEnabled());
    EXPECT_FALSE(action("mnuBasic_Office")->isEnabled());
    EXPECT_FALSE(action("mnuProduct_BS")->isVisible());
    EXPECT_FALSE(action("mnuProduct_BS")->isEnabled());
    EXPECT_FALSE(action("mnuHelp_UseHelp")->isVisible());
    EXPECT_TRUE(action("mnuTool_Backup")->isEnabled()) << "the backup service is installed";
    // Triggering a disabled QAction emits nothing, so no child may appear. This tests the effect
    // and not only the flag read above.
    action("mnuReport_1")->trigger();
    EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty());

    auto* button = window->findChild<QToolButton*>(QStringLiteral("Toolbar1_Button5"));
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(QStringLiteral("전표관리"), button->text());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(window->findChild<QToolButton*>(QStringLiteral("Toolbar1_Button9"))->isVisible());
}

/// How dark an image looks: the darkness of each pixel weighted by its opacity, summed.
double inkOf(const QPixmap& pixmap)
{
    // ARGB32 keeps colour and opacity apart. In a premultiplied format the colour would already be
    // scaled by the opacity, and the formula below would count it twice.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    double ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // An opaque black pixel adds 1, an opaque white one 0. Black with alpha 51 adds 51 /
            // 255 = 0.2, so fading an icon lowers the sum just as lightening its colours does.
            ink += qAlpha(p) / 255.0 * (255 - qGray(p)) / 255.0;
        }
    }
    return ink;
}

// True when the visible pixels have equal red, green and blue. An image with nothing visible also
// counts as grey, so this check needs inkOf beside it to say anything about how an icon looks.
bool isGrey(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Fully transparent pixels are skipped: they may hold any colour without showing it.
            if (qAlpha(p) > 0 && (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)))
                return false;
        }
    }
    return true;
}

// A disabled toolbar button looks disabled in its icon too, not only in its caption.
TEST_F(FrmMainTest, DisabledToolbarIconsAreGreyAndFaint)
{
    int disabled = 0;
    for (QToolButton* button : window->findChildren<QToolButton*>()) {
        if (!button->objectName().startsWith(QLatin1String("Toolbar1_Button")))
            continue;
        SCOPED_TRACE(button->text().toStdString());
        // Both looks are asked from the icon itself, whatever state the button is in, so enabled
        // buttons are checked for the look they would have when disabled.
        const QPixmap normal = button->icon().pixmap(button->iconSize(), QIcon::Normal);
        const QPixmap faded = button->icon().pixmap(button->iconSize(), QIcon::Disabled);
        // Without this an empty icon would fail in the next line as 0 < 0, which reads like an
        // icon that is too dark.
        ASSERT_GT(inkOf(normal), 0.0);
        EXPECT_LT(inkOf(faded), 0.4 * inkOf(normal));
        EXPECT_TRUE(isGrey(faded));
        disabled += button->isEnabled() ? 0 : 1;
    }
    // Keeps the test from passing on a toolbar where the disabled look never appears.
    EXPECT_GT(disabled, 0) << "no disabled button to look at";
}

// Captions are compared to the letter, with the ampersand of the access key and the runs of
// spaces. A changed access key therefore fails here even when the visible words stay the same.
TEST_F(FrmMainTest, MenuCaptionsAsTheUserSeesThem)
{
    struct Case {
        const char* name;
        const char* caption;
    };
    const Case cases[] = {
        {"mnuBasic", "기초관리(&B)"},
        {"mnuBasic_Office", "사업장 정보"},
        {"mnuProduct_Move", "입고,출고 관리"},
        {"mnuReport_8", "장비사용료 손익대비표"},
        {"mnuETCRoot", "보조관리(&T)"},
        {"mnuTool_bgsetup5", "Logo 기본 이미지"},
        {"mnuSupport", "원격지원(&E)"},
        {"mnuHomePage", "홈페이지(&H)"},
        {"mnuHelp_AS", "A/S발생시      (&A)"},
        {"mnuHelp_instruction", "프로그램 안내 (&G)"},
        {"mnuExit", "종료(&X)"},
    };
    for (const Case& c : cases) {
        QAction* a = action(c.name);
        ASSERT_NE(nullptr, a) << c.name;
        EXPECT_EQ(QString::fromUtf8(c.caption), a->text()) << c.name;
    }
    QStringList top;
    for (QAction* a : window->menuBar()->actions())
        top << a->text();
    // The whole bar is compared as one list, so a menu that moved, vanished or was added fails
    // too, which looking up single names would not show.
    EXPECT_EQ(QStringList({"기초관리(&B)", "거래처관리(&C)", "현장관리(&S)", "물품관리(&P)", "전표관리", "현금출납장",
                           "보고서(&R)", "보조관리(&T)", "원격지원(&E)", "홈페이지(&H)", "창(&W)", "도움말(&H)", "종료(&X)"}),
              top);
}

// Checks texts put together from state: the caption from title, version and host, the status bar
// from the clock and the database path, and the support message from that same path.
TEST_F(FrmMainTest, CaptionStatusBarAndSupportMessage)
{
    EXPECT_EQ(QStringLiteral("TalvoSoft ") + AppState::applicationTitle()
                  + QStringLiteral(" Ver.1.1.85           홈페이지 - www.example.test"),
              frmMain::captionText(QStringLiteral("www.example.test")));
    // No host set: the caption ends with the version.
    EXPECT_EQ(QStringLiteral("TalvoSoft ") + AppState::applicationTitle() + QStringLiteral(" Ver.1.1.85"),
              frmMain::captionText(QString()));
    EXPECT_EQ(GetWeekName(Clock::today(), true), window->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel2"))->text());
    EXPECT_EQ(g_sDBFile, window->findChild<QLabel*>(QStringLiteral("StatusBar1_Panel4"))->text());

    action("mnuHelp_AS")->trigger();
    const QString text = testMessages().lastBox().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("DB관련 문제발생시\r\n\r\n") + g_sDBFile + QStringLiteral("\r\n\r\n")));
    // The message ends with a blank line and a rule of exactly 59 dashes. Start and end are
    // checked apart, which leaves the text between them open.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\n") + QString(59, QLatin1Char('-'))));
    EXPECT_EQ(g_sAppTitle, testMessages().lastBox().title);
}

// An MDI child with the list windows' 닫기 and 수정 buttons and a field that has the focus.
class AccessKeyChild : public ChildWindow {
public:
    // Takes the window name of the client list, so it can stand in for that list. Its two captions
    // carry &C and &E, letters the main menu bar uses as well, which creates the conflict the test
    // below needs.
    AccessKeyChild() : ChildWindow(QStringLiteral("FrmClient_Admin"), QStringLiteral("거래처 관리"), nullptr)
    {
        field = new QLineEdit(this);
        field->setGeometry(10, 60, 120, 24);
        auto* close = new QPushButton(QStringLiteral("닫기 &C   "), this);
        close->setGeometry(10, 10, 80, 25);
        connect(close, &QPushButton::clicked, this, &ChildWindow::CloseWindow);
        auto* edit = new QPushButton(QStringLiteral("수정 &E   "), this);
        edit->setGeometry(100, 10, 80, 25);
        connect(edit, &QPushButton::clicked, this, [this] { ++edits; });
        resize(400, 200);
    }
    QLineEdit* field = nullptr;
    int edits = 0;

protected:
    void formLoad() override {}
};

TEST_F(FrmMainTest, TheActiveChildsAccessKeysComeBeforeTheMainMenus)
{
    // Registered again under a name the fixture already uses; the cast below proves that the
    // command now builds this child and not the plain widget.
    ChildWindowRegistry::registerChild(QStringLiteral("FrmClient_Admin"), [] { return new AccessKeyChild; });
    action("mnuBasic_Client")->trigger();
    QMdiSubWindow* sub = window->mdiArea()->activeSubWindow();
    ASSERT_NE(nullptr, sub);
    auto* child = dynamic_cast<AccessKeyChild*>(sub->widget());
    ASSERT_NE(nullptr, child);
    // Closing may delete the child, so its end is watched through a QPointer and the raw pointer
    // is not used after Alt+C.
    QPointer<AccessKeyChild> alive = child;
    QApplication::setActiveWindow(window);
    // Shortcuts are resolved against the active window and the focus, so the test waits for both
    // before pressing a key. Otherwise a key that went nowhere could look like a wrong priority.
    ASSERT_TRUE(Readiness::active(window));
    child->field->setFocus();
    ASSERT_TRUE(Readiness::until([&] { return child->field->hasFocus(); }));
    // Remembered so that a message box raised by the menu's own Alt+E command would show as a
    // higher count.
    const int boxes = testMessages().boxTexts().size();

    // Alt+E is 수정 of the list, not the menu bar's "원격지원(&E)".
    QTest::keyClick(child->field, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(1, child->edits);
    EXPECT_EQ(nullptr, QApplication::activePopupWidget());
    EXPECT_EQ(boxes, testMessages().boxTexts().size());

    // Alt+C is 닫기 of the list, not the menu "거래처관리(&C)".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(nullptr, QApplication::activePopupWidget());
    // Either outcome is a closed list: already deleted, or hidden and waiting for deletion. The
    // null test must come first.
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    EXPECT_EQ(0, openCount(QStringLiteral("FrmClient_Admin")));
}

// A refused exit backup must stop the closing before any child is closed; the same request then
// goes through once the backup agrees. The window is closed once directly and once by the exit
// command, so both ways are covered.
TEST_F(FrmMainTest, CancelledExitBackupKeepsEveryWindowOpen)
{
    action("mnuBasic_Client")->trigger();
    maintenance.autoAnswer = false;
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(1, window->mdiArea()->subWindowList().size());
    EXPECT_EQ(QStringList{QStringLiteral("ExecBackUpAuto(") + folder.path() + QStringLiteral("/)")}, maintenance.calls);

    maintenance.autoAnswer = true;
    action("mnuExit")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "the main window is released";
}

// A backup that reports false leaves the window open, while a reinstall that reports true closes
// it. The full call list shows that the reinstall path skips ExecBackUpAuto: the two commands
// account for both entries.
TEST_F(FrmMainTest, BackupAndReinstallCloseTheWindow)
{
    maintenance.backupAnswer = false;
    action("mnuTool_Backup")->trigger();
    EXPECT_TRUE(window->isVisible()) << "a backup that did not start leaves the window open";

    maintenance.reinstallAnswer = true;
    action("mnuETCRoot_Install")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(QStringList({"ExecBackUp(0,0,)", "GoReInst(DBS,duvane.exe)"}), maintenance.calls)
        << "no exit backup after the reinstall";
}

// Unlike the reinstall, a started backup closes the window the ordinary way, so a second call, the
// exit backup, follows the first.
TEST_F(FrmMainTest, StartedBackupClosesThroughTheExitBackupCheck)
{
    maintenance.backupAnswer = true;
    action("mnuTool_Backup")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    ASSERT_EQ(2, maintenance.calls.size());
    EXPECT_TRUE(maintenance.calls.at(1).startsWith(QStringLiteral("ExecBackUpAuto(")));
}

TEST_F(FrmMainTest, CloseAllWindowsKeepsTheMainWindow)
{
    action("mnuBasic_Client")->trigger();
    action("mnuBasic_Field")->trigger();
    action("mnuWindow_AllClose")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(window->isVisible());
}

// Adds three goods classes on top of the main window fixture, for the hidden gesture on the user
// panel. The base SetUp has to run first, because the builders insert into the database it
// connects.
class FrmMainGestureTest : public FrmMainTest {
protected:
    void SetUp() override
    {
        FrmMainTest::SetUp();
        surveying = ProductBuilder().className(QStringLiteral("측량기")).insert();
        heavy = ProductBuilder().className(QStringLiteral("중장비")).insert();
        small = ProductBuilder().className(QStringLiteral("소형장비")).insert();
    }
    void move(qint64 prod, const char* kind) { MovementBuilder(prod).kind(QString::fromUtf8(kind)).insert(); }
    qint32 moves(qint64 prod) { return DBGetCount(QStringLiteral("product_move"), QStringLiteral("prod_code = ?"), {prod}); }

    qint64 surveying = 0;
    qint64 heavy = 0;
    qint64 small = 0;
};

// Runs the gesture with the modifier value given directly. Value 3 is missing from the table
// because it is the delete, which the tests below cover; of the values listed, only 7 answers with
// a message.
TEST_F(FrmMainGestureTest, ModifierTable)
{
    struct Case {
        int shift;
        const char* message;
    };
    const Case cases[] = {{0, nullptr}, {1, nullptr}, {2, nullptr},         {4, nullptr},
                          {5, nullptr}, {6, nullptr}, {7, "DB Update 성공"}};
    for (const Case& c : cases) {
        // Messages pile up across calls, so without clearing, one from an earlier row would count
        // against the next.
        testMessages().clear();
        window->UserPanelGesture(c.shift);
        if (c.message) {
            ASSERT_EQ(1, testMessages().boxTexts().size()) << c.shift;
            EXPECT_EQ(QString::fromUtf8(c.message), testMessages().lastBox().text);
            EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
        } else {
            EXPECT_TRUE(testMessages().records().empty()) << c.shift;
        }
    }
}

// Four of the six movements qualify: three of the surveying class and one of the small class. The
// voucher item and the heavy class stay out of both the count and the delete.
TEST_F(FrmMainGestureTest, ShiftCtrlClickOnThePanelAsksAndDeletesInOneGo)
{
    move(surveying, "입고");
    move(surveying, "출고");
    move(surveying, "입고");
    move(surveying, "전표");
    move(heavy, "입고");
    move(small, "출고");
    auto* panel = window->findChild<QWidget*>(QStringLiteral("pnlUserName"));
    ASSERT_NE(nullptr, panel);

    testMessages().answer(vbNo);
    QTest::mouseClick(panel, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(5, 5));
    // All four surveying rows are still there, the voucher included: No deletes nothing. The
    // question also proposes No, so a hasty Enter is harmless.
    EXPECT_EQ(4, moves(surveying));
    const auto question = testMessages().lastBox();
    EXPECT_TRUE(question.text.contains(QStringLiteral("4건"))) << question.text.toStdString();
    EXPECT_EQ(vbNo, question.defaultAnswer);

    testMessages().answer(vbYes);
    QTest::mouseClick(panel, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(5, 5));
    EXPECT_EQ(1, moves(surveying)) << "the voucher item stays";
    EXPECT_EQ(1, moves(heavy)) << "other goods classes stay";
    EXPECT_EQ(0, moves(small));
    EXPECT_EQ(QStringList{QStringLiteral("자료를 삭제하였습니다.")}, testMessages().floatTexts());

    // The right button and Ctrl alone do nothing; nothing left to delete asks nothing.
    testMessages().clear();
    QTest::mouseClick(panel, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(5, 5));
    QTest::mouseClick(panel, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    window->UserPanelGesture(3);
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(FrmMainGestureTest, MovementsWithoutAKindAreDeletedToo)
{
    // A kind without a value cannot be written through the repository, which writes texts.
    DBExecute(QStringLiteral("INSERT INTO product_move (prod_code, pmove_check) VALUES (?, NULL)"), {small});
    move(small, "입고");
    testMessages().answer(vbYes);
    window->UserPanelGesture(3);
    // The row without a kind plus the one added above make 2. In SQL a comparison with NULL is not
    // true, so a plain "kind is not voucher" filter would pass over the first row and report 1.
    EXPECT_TRUE(testMessages().lastBox().text.contains(QStringLiteral("2건"))) << testMessages().lastBox().text.toStdString();
    EXPECT_EQ(0, moves(small));
    EXPECT_EQ(QStringList{QStringLiteral("자료를 삭제하였습니다.")}, testMessages().floatTexts());
}

// The movement query fails: its message shows, and nothing is asked or deleted.
TEST_F(FrmMainGestureTest, FailedQueryShowsItsMessageAndAsksNothing)
{
    move(small, "입고");
    // Takes away the goods table that the query reads. The movements lie in product_move, so they
    // can still be counted afterwards.
    DBExecute(QStringLiteral("ALTER TABLE product RENAME TO product_gone"));
    testMessages().clear();
    window->UserPanelGesture(3);
    ASSERT_EQ(1, testMessages().boxTexts().size());
    EXPECT_TRUE(testMessages().lastBox().text.startsWith(QStringLiteral("Jet Data Base Engine의 식을 확인하세요.\rSELECT ")));
    EXPECT_EQ(1, moves(small));
}

TEST(FrmAboutTest, CaptionLabelsAndKeys)
{
    TestProgramFolder folder;
    frmAbout box;
    EXPECT_EQ(g_sAppTitle + QStringLiteral(" 정보"), box.windowTitle());
    EXPECT_EQ(g_sAppTitle, box.findChild<QLabel*>(QStringLiteral("lblTitle"))->text());
    EXPECT_EQ(QStringLiteral("버전 1.1.85"), box.findChild<QLabel*>(QStringLiteral("lblVersion"))->text());
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // ExecDialog blocks until the dialog ends, so the key is handed over beforehand as a
        // driver that acts on the open dialog. One driver is pushed per round, for Return and then
        // for Escape.
        DialogService::pushDriver([key](QDialog& d) { QTest::keyClick(&d, key); });
        ExecDialog(box);
        EXPECT_FALSE(box.isVisible()) << key;
    }
}

// Both buttons show their captions whole in the house font: each is at least as wide as its style asks for
// the caption ("시스템 정보(S)..." was cut at both ends), the two stand one above the other at the right
// edge inside the window, clear of the description. With EQUIP_GRAB_DIR set, the window is written there.
TEST(FrmAboutTest, TheButtonsShowTheirCaptionsWhole)
{
    TestProgramFolder folder;
    frmAbout box;
    box.show();
    QCoreApplication::processEvents();
    WindowLook::grab(box, QStringLiteral("frmAbout"));
    const QRect description = box.findChild<QLabel*>(QStringLiteral("lblDescription"))->geometry();
    QPushButton* ok = box.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    QPushButton* sysInfo = box.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"));
    ASSERT_NE(nullptr, ok);
    ASSERT_NE(nullptr, sysInfo);
    for (QPushButton* button : {ok, sysInfo}) {
        SCOPED_TRACE(button->text().toStdString());
        // sizeHint is the room the style asks for with the caption in the current font, so the
        // check follows the font and holds no fixed pixel sizes.
        EXPECT_GE(button->width(), button->sizeHint().width()) << "the caption is cut";
        EXPECT_GE(button->height(), button->sizeHint().height()) << "the caption is cut";
        EXPECT_TRUE(box.rect().contains(button->geometry())) << "outside the window";
        EXPECT_FALSE(button->geometry().intersects(description));
    }
    EXPECT_EQ(ok->geometry().right(), sysInfo->geometry().right());
    // Strictly less: the last pixel row of OK lies above the first row of the other button, so
    // they do not even touch on a shared row.
    EXPECT_LT(ok->geometry().bottom(), sysInfo->geometry().top());
    TextShownWhole::expectWrappedTextsShownWhole(box, QStringLiteral("frmAbout"));
    box.hide();
}

TEST(FrmAboutTest, SystemInformationWithoutAProgramShowsTheMessage)
{
    TestProgramFolder folder;
    frmAbout box;
    box.StartSysInfo();
    EXPECT_EQ(QStringLiteral("지금은 시스템 정보를 사용할 수 없습니다."), testMessages().lastBox().text);
    EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);

    QString value;
    EXPECT_FALSE(frmAbout::GetKeyValue(QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("SOFTWARE\\X"),
                                       QStringLiteral("PATH"), value));
    EXPECT_EQ(QString(), value);
}

TEST(FrmAboutTest, SystemInformationProgramFromEitherRegistryValue)
{
    // Records what would be started and starts nothing. It is a local object, so the previous
    // launcher has to be put back before the test returns.
    struct Launcher : ProcessLauncher {
        bool startAndWait(const QString&, const QStringList&, const QString&, WindowMode) override { return false; }
        bool startDetached(const QString& program, const QStringList&, const QString&) override
        {
            started << program;
            return true;
        }
        QStringList started;
    } launcher;
    TestProgramFolder folder;
    ProcessLauncher* previous = setProcessLauncher(&launcher);
    const QString root = QStringLiteral("HKEY_LOCAL_MACHINE");
    frmAbout box;

    // Only the folder value: the program is started from that folder when it holds MSINFO32.EXE.
    SaveSetting(root, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"), QStringLiteral("MSINFO"), folder.path());
    box.StartSysInfo();
    EXPECT_TRUE(launcher.started.isEmpty());
    // The folder is known but the program file is not in it yet: nothing starts and one message
    // appears. The count is still 1 at the end, so the later starts add no message.
    EXPECT_EQ(1, testMessages().boxTexts().size());
    // An empty file is enough, because only its presence decides and the launcher never runs it.
    QFile program(folder.filePath(QStringLiteral("MSINFO32.EXE")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    box.StartSysInfo();
    EXPECT_EQ(QStringList{folder.filePath(QStringLiteral("MSINFO32.EXE"))}, launcher.started);

    // The path value comes first.
    SaveSetting(root, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"),
                QStringLiteral("/opt/sysinfo"));
    box.StartSysInfo();
    // Both values are set now and PATH wins. Its text goes to the launcher as it stands, although
    // this test creates no file there.
    EXPECT_EQ(QStringLiteral("/opt/sysinfo"), launcher.started.last());
    EXPECT_EQ(1, testMessages().boxTexts().size());
    setProcessLauncher(previous);
}

}  // namespace
