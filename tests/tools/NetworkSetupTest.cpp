/*
 * Drives the network set-up window by clicks and keys and compares what it shows, stores and maps.
 * The fixture replaces the network and the drive mapper with fakes and points the program folder
 * at a temporary one, whose name is also the share the search looks for. A save then takes one of
 * three ways: server mode uses the database in the program folder, a typed path and drive are
 * stored as they are, and an untouched search walks the network, maps the share found and stores
 * the result. The fakes and stored settings must be ready before the window opens, because it
 * reads the settings while opening.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"
#include "support/TypeText.h"
#include "support/WindowLook.h"
#include "tools/FakeNetwork.h"
#include "tools/FrmTool_NTSetup.h"
#include "tools/Register.h"
#include "shell/ChildWindowRegistry.h"
#include "ui/DialogService.h"
#include "tools/modNTDrv.h"

namespace {

const QString kApp = QStringLiteral("장비자재관리");
const QString kEnv = QStringLiteral("환경설정");
const QString kProvider = QStringLiteral("Microsoft Windows 네트워크");
// Name of both the program folder and the share on the server. The search takes the one to find
// the other, so the two must stay equal.
const QString kFolderName = QStringLiteral("소담셈II");

// Holds a fake network, a fake drive mapper and a program folder for each test, with helpers that
// find the window's controls by their object names.
class NetworkSetupTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_sAppTitle = kApp;
        // The program folder has to be known before a window opens, since the search takes the
        // share's name from it. The drive service is global, so the former one is remembered.
        m_program = folder.filePath(kFolderName);
        QDir().mkpath(m_program);
        ProgramFolder::set(m_program);
        m_previous = setNetDrive(&service);
    }
    // The service is a member of this fixture, so its address must be uninstalled before the
    // fixture is destroyed.
    void TearDown() override { setNetDrive(m_previous); }

    /// One workgroup with the given servers, each sharing the named folders.
    void network(const QList<QPair<QString, QStringList>>& servers, const QString& provider = kProvider)
    {
        net.provider(provider);
        net.add(provider, NetDisplayType::kDomain, QStringLiteral("WORKGROUP"));
        for (const auto& [server, shares] : servers) {
            net.add(QStringLiteral("WORKGROUP"), NetDisplayType::kServer, QStringLiteral("\\\\") + server);
            for (const QString& share : shares) {
                const QString path = QStringLiteral("\\\\") + server + QLatin1Char('\\') + share;
                net.add(QStringLiteral("\\\\") + server, NetDisplayType::kShare, path);
                // A share on the network is also made mappable in the drive fake; without this the
                // search could find a path that then fails to connect.
                drives.reachable.insert(path);
            }
        }
    }
    // Path and drive go to the settings, but the mode goes only to the global variable. The CSType
    // setting is therefore absent until the window saves, and later tests use that as the sign
    // that nothing was stored.
    void store(const QString& path, const QString& drive, int mode)
    {
        SaveSetting(kApp, kEnv, QStringLiteral("네트웍경로"), path);
        SaveSetting(kApp, kEnv, QStringLiteral("네트웍드라이브"), drive);
        g_nCSType = qint16(mode);
    }
    // Opens the window and waits until it is on screen, which the clicks and focus checks need.
    // Unless a test passes its own folder chooser, an attempt to choose a folder counts as a
    // failure.
    std::unique_ptr<FrmTool_NTSetup> open(FrmTool_NTSetup::FolderChooser chooser = {})
    {
        auto w = std::make_unique<FrmTool_NTSetup>(net, chooser ? chooser : [](QWidget*, const QString&) {
            ADD_FAILURE() << "no folder dialog expected";
            return QString();
        });
        w->show();
        EXPECT_TRUE(Readiness::exposed(w.get()));
        return w;
    }
    // The controls are reached by object name, so renaming one in the window breaks the tests here
    // and not at compile time.
    template <typename T>
    static T* child(QWidget& w, const QString& name)
    {
        T* c = w.findChild<T*>(name);
        EXPECT_NE(nullptr, c) << name.toStdString();
        return c;
    }
    // Of the two numbered boxes, txtInput_0 holds the server path and txtInput_1 the drive.
    static QLineEdit* path(QWidget& w) { return child<QLineEdit>(w, QStringLiteral("txtInput_0")); }
    static QLineEdit* drive(QWidget& w) { return child<QLineEdit>(w, QStringLiteral("txtInput_1")); }
    static QCheckBox* autoFind(QWidget& w) { return child<QCheckBox>(w, QStringLiteral("chkAutoFindSvr")); }
    static void click(QWidget& w, const QString& name) { QTest::mouseClick(child<QWidget>(w, name), Qt::LeftButton); }
    // Clears and fills the box with key strokes, as a user would. Setting the text directly would
    // not send textEdited, the signal Qt keeps for changes made by the user.
    static void typeInto(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        TypeText(box, text);
    }
    // The marker tells a setting that was never written from one stored as empty, which GetSetting
    // without a default would not do.
    QString setting(const QString& key, const QString& section = kEnv) const { return GetSetting(kApp, section, key, QStringLiteral("<none>")); }

    TestProgramFolder folder;
    QString m_program;
    FakeNetworkBrowser net;
    FakeDriveMapper drives;
    // Refers to the mapper above it, so that one must be declared first: members are constructed
    // in the order of their declaration.
    MappedNetDrive service{drives};
    NetDrive* m_previous = nullptr;
};

// Opens the window on three stored states. Client mode, marked by optCSType_1, is what turns on
// the path box and the search tick, whether or not a path is stored.
TEST_F(NetworkSetupTest, LoadsTheStoredSettingsCollapsed)
{
    const struct {
        const char* name;
        QString path;
        QString drive;
        int mode;
    } cases[] = {
        {"server", QStringLiteral("\\\\SRV\\소담셈II"), QStringLiteral("H:"), 0},
        {"client with drive", QStringLiteral("\\\\SRV\\소담셈II"), QStringLiteral("H:"), 1},
        {"client without drive", {}, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.path, c.drive, c.mode);
        auto w = open();
        EXPECT_EQ(c.path, path(*w)->text());
        EXPECT_EQ(c.drive, drive(*w)->text());
        EXPECT_EQ(c.mode == 1, child<QRadioButton>(*w, QStringLiteral("optCSType_1"))->isChecked());
        EXPECT_EQ(c.mode == 1, path(*w)->isEnabled());
        EXPECT_EQ(c.mode == 1, autoFind(*w)->isEnabled());
        EXPECT_TRUE(autoFind(*w)->isChecked()) << "a stored path leaves the search ticked";
        // Connecting is offered just while no drive is filled in.
        EXPECT_EQ(c.drive.isEmpty(), child<QPushButton>(*w, QStringLiteral("btnAutoNTDrv"))->isEnabled());
        EXPECT_FALSE(child<QFrame>(*w, QStringLiteral("FraSvrSetup"))->isVisible());
        // Even with the server fields folded away, the save button must lie inside the window.
        EXPECT_EQ(child<QPushButton>(*w, QStringLiteral("btnSave"))->geometry().bottom() < w->height(), true);
    }
}

// One window goes through a chain of clicks, and each expectation rests on the state left by those
// before, so the steps cannot be reordered. Typing a path removes the search tick, and that tick
// then decides whether the path box comes back when client mode is chosen again.
TEST_F(NetworkSetupTest, ModeAndPathBoxRules)
{
    store({}, {}, 0);
    auto w = open();
    // The server fields sit in a frame that this box shows and hides. They have to be visible
    // before they can be clicked or typed into.
    click(*w, QStringLiteral("chkAdven"));
    EXPECT_TRUE(child<QFrame>(*w, QStringLiteral("FraSvrSetup"))->isVisible());
    EXPECT_FALSE(path(*w)->isEnabled());
    click(*w, QStringLiteral("optCSType_1"));
    EXPECT_TRUE(path(*w)->isEnabled());
    EXPECT_TRUE(autoFind(*w)->isEnabled());
    typeInto(path(*w), QStringLiteral("\\\\SRV\\x"));
    EXPECT_FALSE(autoFind(*w)->isChecked()) << "typing a path unticks the search";
    click(*w, QStringLiteral("optCSType_0"));
    EXPECT_FALSE(path(*w)->isEnabled());
    EXPECT_FALSE(autoFind(*w)->isEnabled());
    click(*w, QStringLiteral("optCSType_1"));
    EXPECT_FALSE(path(*w)->isEnabled()) << "a client without the search ticked has its inputs off";
    EXPECT_TRUE(autoFind(*w)->isEnabled()) << "but can tick the search again";
    click(*w, QStringLiteral("chkAutoFindSvr"));
    EXPECT_TRUE(autoFind(*w)->isChecked());
    EXPECT_EQ(QString(), path(*w)->text()) << "ticking the search empties the path";
    click(*w, QStringLiteral("chkAdven"));
    EXPECT_FALSE(child<QFrame>(*w, QStringLiteral("FraSvrSetup"))->isVisible());
}

// With both boxes filled in, saving needs neither the network nor the mapper. The database folder
// is derived from the drive, H: giving /drives/H/DBS, and goes both to the settings and to
// g_sDBPath. The mode likewise goes to CSType and g_nCSType.
TEST_F(NetworkSetupTest, ClientSaveWithTypedPathAndDriveStoresWithoutMapping)
{
    store({}, {}, 0);
    auto w = open();
    click(*w, QStringLiteral("chkAdven"));
    click(*w, QStringLiteral("optCSType_1"));
    typeInto(path(*w), QStringLiteral("\\\\SRV\\소담셈II"));
    typeInto(drive(*w), QStringLiteral("H:"));
    click(*w, QStringLiteral("btnSave"));
    EXPECT_EQ(QStringLiteral("\\\\SRV\\소담셈II"), setting(QStringLiteral("네트웍경로")));
    EXPECT_EQ(QStringLiteral("H:"), setting(QStringLiteral("네트웍드라이브")));
    EXPECT_EQ(QStringLiteral("/drives/H/DBS"), setting(QStringLiteral("DB경로"), QStringLiteral("Config")));
    EXPECT_EQ(QStringLiteral("/drives/H/DBS"), g_sDBPath);
    EXPECT_EQ(QStringLiteral("1"), setting(QStringLiteral("CSType")));
    EXPECT_EQ(1, g_nCSType);
    // Two kinds of message appear: a passing note that the settings are saved, and a box that also
    // asks for a restart of the program.
    EXPECT_EQ(QStringList{QStringLiteral("설정이 저장되었습니다.")}, testMessages().floatTexts());
    EXPECT_EQ(QStringList{QStringLiteral("설정이 저장되었습니다.\r\n프로그램을 다시 시작해야 정상적으로 적용됩니다.\r\n\r\n"
                                         "프로그램을 종료후 다시 시작하세요.")},
              testMessages().boxTexts());
    EXPECT_EQ(kApp, testMessages().lastBox().title);
    EXPECT_FALSE(w->isVisible());
    // The window closes as accepted, so a caller can tell a save from Escape, which gives
    // Rejected.
    EXPECT_EQ(QDialog::Accepted, w->result());
    EXPECT_TRUE(drives.calls.isEmpty()) << "a typed drive is stored without mapping";
}

// The drive is checked before anything is written, so the typed path is not stored either. The
// window stays open, with the focus in the box that has to be filled in.
TEST_F(NetworkSetupTest, ClientSaveWithoutDriveStoresNothing)
{
    store({}, {}, 1);
    auto w = open();
    click(*w, QStringLiteral("chkAdven"));
    typeInto(path(*w), QStringLiteral("\\\\SRV\\소담셈II"));
    click(*w, QStringLiteral("btnSave"));
    EXPECT_EQ(QStringList{QStringLiteral("[네트웍 Drive]은(는) 필수 입력 사항입니다.")}, testMessages().boxTexts());
    EXPECT_EQ(QStringLiteral("필수입력"), testMessages().lastBox().title);
    EXPECT_EQ(drive(*w), QApplication::focusWidget());
    EXPECT_TRUE(w->isVisible());
    // Empty and not the marker, because store() wrote an empty path before the window opened. The
    // two settings below were never written and do give the marker.
    EXPECT_EQ(QString(), setting(QStringLiteral("네트웍경로")));
    EXPECT_EQ(QStringLiteral("<none>"), setting(QStringLiteral("DB경로"), QStringLiteral("Config")));
    EXPECT_EQ(QStringLiteral("<none>"), setting(QStringLiteral("CSType")));
}

// Switching a client to server mode points the database at the program's own folder. The path and
// drive from the client set-up stay in the settings untouched.
TEST_F(NetworkSetupTest, ServerSaveStoresTheProgramFoldersDatabase)
{
    store(QStringLiteral("\\\\OLD\\소담셈II"), QStringLiteral("K:"), 1);
    auto w = open();
    click(*w, QStringLiteral("optCSType_0"));
    click(*w, QStringLiteral("btnSave"));
    EXPECT_EQ(QStringLiteral("0"), setting(QStringLiteral("CSType")));
    EXPECT_EQ(0, g_nCSType);
    EXPECT_EQ(ProgramFolder::dbsFolder(), setting(QStringLiteral("DB경로"), QStringLiteral("Config")));
    EXPECT_EQ(QStringLiteral("\\\\OLD\\소담셈II"), setting(QStringLiteral("네트웍경로")));
    EXPECT_EQ(QStringLiteral("K:"), setting(QStringLiteral("네트웍드라이브")));
    // Saving as a server needs no share, so no enumeration may be opened.
    EXPECT_TRUE(net.opened.isEmpty());
    EXPECT_FALSE(w->isVisible());
}

// The search succeeds with exactly one share named like the program folder, letter case included,
// below the provider with the expected name. With none or several, the user gets a message, both
// boxes are emptied and the settings stay as they were. For two, the message lists both paths so
// that the user can see which one to stop sharing.
TEST_F(NetworkSetupTest, SaveSearchesTheNetworkForTheProgramFoldersShare)
{
    const QString none = QStringLiteral("네트워크상에서 서버를 찾을 수 없습니다.\r\n"
                                        "먼저, 서버 컴퓨터의 해당 프로그램 폴더를 읽기/쓰기권한으로 공유하세요.\r\n\r\n찾을 공유명:소담셈II");
    const struct {
        const char* name;
        QList<QPair<QString, QStringList>> servers;
        QString provider;
        QString foundPath;  // empty: nothing saved
        QString message;
    } cases[] = {
        {"one", {{QStringLiteral("SRV"), {QStringLiteral("Data"), kFolderName}}, {QStringLiteral("PC2"), {QStringLiteral("Data")}}},
         kProvider, QStringLiteral("\\\\SRV\\소담셈II"), {}},
        {"none", {{QStringLiteral("PC2"), {QStringLiteral("Data")}}}, kProvider, {}, none},
        {"other letter case", {{QStringLiteral("SRV"), {QStringLiteral("소담셈ii")}}}, kProvider, {}, none},
        {"other provider", {{QStringLiteral("SRV"), {kFolderName}}}, QStringLiteral("Windows Network"), {}, none},
        {"two", {{QStringLiteral("SRV"), {kFolderName}}, {QStringLiteral("PC2"), {kFolderName}}}, kProvider, {},
         QStringLiteral("네트워크상에 서버가 2개이상 존재합니다.\r\n사용하지 않는 서버는 공유를 제거해 주세요.\r\n\r\n서버목록\r\n"
                        "=====================================\r\n\\\\SRV\\소담셈II\r\n\\\\PC2\\소담셈II")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The network fake only gains entries in network(), so servers of the previous row are
        // removed here. The mappings go too, otherwise H: would already be in use.
        net.disks.clear();
        drives.mapped.clear();
        testMessages().clear();
        // Each row gets its own settings folder. Without it, the CSType saved by the first row
        // would still be there when the later rows check that nothing was stored.
        SettingsStore::setRoot(folder.filePath(QStringLiteral(".settings-") + QString::fromUtf8(c.name)));
        network(c.servers, c.provider);
        // A window opened with a stored path still searches when saved untouched.
        store(QStringLiteral("\\\\STALE\\소담셈II"), {}, 1);
        auto w = open();
        click(*w, QStringLiteral("btnSave"));
        if (c.foundPath.isEmpty()) {
            EXPECT_EQ(QStringList{c.message}, testMessages().boxTexts());
            // The stale path disappears from the box but not from the settings, so closing the
            // window now changes nothing for the next start.
            EXPECT_EQ(QString(), path(*w)->text());
            EXPECT_EQ(QString(), drive(*w)->text());
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(QStringLiteral("\\\\STALE\\소담셈II"), setting(QStringLiteral("네트웍경로")));
            EXPECT_EQ(QStringLiteral("<none>"), setting(QStringLiteral("CSType")));
            EXPECT_TRUE(drives.mapped.isEmpty());
        } else {
            // The share found is mapped to the first free letter, and with no drive in use that is
            // H:.
            EXPECT_EQ(c.foundPath, drives.mapped.value(QStringLiteral("H:")));
            EXPECT_EQ(c.foundPath, setting(QStringLiteral("네트웍경로")));
            EXPECT_EQ(QStringLiteral("H:"), setting(QStringLiteral("네트웍드라이브")));
            EXPECT_EQ(QStringLiteral("/drives/H/DBS"), setting(QStringLiteral("DB경로"), QStringLiteral("Config")));
            // The order matters: the drive is connected first, and the settings that depend on its
            // letter are reported as saved afterwards.
            EXPECT_EQ((QStringList{QStringLiteral("H:\\ 드라이브로 네트워크 드라이브 연결이 되었습니다."),
                                   QStringLiteral("설정이 저장되었습니다.")}),
                      testMessages().floatTexts());
            EXPECT_FALSE(w->isVisible());
        }
    }
}

TEST_F(NetworkSetupTest, SearchWalksBreadthFirstAndSkipsAServerSeenTwice)
{
    network({{QStringLiteral("SRV"), {kFolderName}}});
    // The same server listed by a second workgroup, and a printer and an unreachable server on the way.
    net.add(kProvider, NetDisplayType::kDomain, QStringLiteral("OFFICE"));
    // This name differs from the server in the first workgroup just in letter case and counts as
    // the same one. Opened twice, its share would be found twice and the search would report two
    // servers.
    net.add(QStringLiteral("OFFICE"), NetDisplayType::kServer, QStringLiteral("\\\\srv"));
    net.add(QStringLiteral("OFFICE"), NetDisplayType::kServer, QStringLiteral("\\\\DOWN"));
    net.addPrinter(QStringLiteral("\\\\SRV"), QStringLiteral("\\\\SRV\\Laser"));
    // A server that refuses must not end the search or bring up a message.
    net.refused.insert(QStringLiteral("\\\\DOWN"));
    store({}, {}, 1);
    auto w = open();
    EXPECT_EQ(QStringLiteral("\\\\SRV\\소담셈II"), w->FindServerShare(kFolderName));
    EXPECT_TRUE(testMessages().boxTexts().isEmpty());
    // The log shows the order level by level: the root, the provider, both workgroups, then the
    // servers. The second spelling of the server is missing, and the shares themselves are not
    // opened. The refused server has a disk entry but no printer entry, so printers are asked for
    // only after the disk enumeration was granted. The walk also goes on after the match, as it
    // must to notice a second one.
    EXPECT_EQ((QStringList{QStringLiteral("disk:"), QStringLiteral("print:"), QStringLiteral("disk:") + kProvider,
                           QStringLiteral("print:") + kProvider, QStringLiteral("disk:WORKGROUP"), QStringLiteral("print:WORKGROUP"),
                           QStringLiteral("disk:OFFICE"), QStringLiteral("print:OFFICE"), QStringLiteral("disk:\\\\SRV"),
                           QStringLiteral("print:\\\\SRV"), QStringLiteral("disk:\\\\DOWN")}),
              net.opened);
}

// Looks at the window from inside the search. The browser is called while the click on save is
// still being handled, which is the time when the status text and the wait cursor have to be
// there.
TEST_F(NetworkSetupTest, SearchShowsItsStatusWhileTheNetworkAnswers)
{
    class Watching final : public NetworkBrowser {
    public:
        std::unique_ptr<NetEnumeration> open(const NetResourceRecord*, Kind) override
        {
            QWidget* w = QApplication::activeWindow();
            auto* status = w ? w->findChild<QLabel*>(QStringLiteral("lblStatus")) : nullptr;
            // Once false, the value stays false, so a single call without a visible status is
            // enough to fail the test.
            statusShown = statusShown && status && status->isVisible();
            const QCursor* c = QApplication::overrideCursor();
            busyCursor = busyCursor && c && c->shape() == Qt::WaitCursor;
            ++calls;
            // Answers as a refused network, so the search finds nothing and ends after little
            // work.
            return nullptr;
        }
        bool statusShown = true;
        bool busyCursor = true;
        int calls = 0;
    } browser;
    store({}, {}, 1);
    FrmTool_NTSetup w(browser, {});
    w.show();
    ASSERT_TRUE(Readiness::exposed(&w));
    w.activateWindow();
    // The browser above looks for the active window, so this one is set directly as well, in case
    // the window system does not grant the activation in time.
    QApplication::setActiveWindow(&w);
    click(w, QStringLiteral("chkAdven"));
    click(w, QStringLiteral("btnSave"));
    // Both flags start as true and would pass if the search had never run, so at least one call is
    // required.
    EXPECT_GT(browser.calls, 0);
    EXPECT_TRUE(browser.statusShown);
    EXPECT_TRUE(browser.busyCursor);
    // Status text and wait cursor must be gone again even though the search found nothing.
    EXPECT_FALSE(child<QLabel>(w, QStringLiteral("lblStatus"))->isVisible());
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
}

TEST_F(NetworkSetupTest, ConnectMapsTheFirstFreeDrive)
{
    network({{QStringLiteral("SRV"), {kFolderName}}});
    // H: is taken, so the first free letter is I:.
    drives.mapped.insert(QStringLiteral("H:"), QStringLiteral("\\\\OLD\\x"));
    store({}, {}, 1);
    auto w = open();
    click(*w, QStringLiteral("chkAdven"));
    // The path box is still empty, so this click brings the message about the missing path and
    // maps nothing.
    click(*w, QStringLiteral("btnAutoNTDrv"));
    EXPECT_EQ(QStringList{QStringLiteral("서버경로를 먼저 입력하세요.")}, testMessages().boxTexts());
    // The blanks around the path must be removed before it is mapped, as the mapping checked below
    // has none.
    typeInto(path(*w), QStringLiteral("  \\\\SRV\\소담셈II "));
    click(*w, QStringLiteral("btnAutoNTDrv"));
    EXPECT_EQ(QStringLiteral("I:"), drive(*w)->text());
    EXPECT_EQ(QStringLiteral("\\\\SRV\\소담셈II"), drives.mapped.value(QStringLiteral("I:")));
    // The drive box is filled now, which turns the connect button off as it does for a stored
    // drive.
    EXPECT_FALSE(child<QPushButton>(*w, QStringLiteral("btnAutoNTDrv"))->isEnabled());
    EXPECT_EQ(QStringList{QStringLiteral("I:\\ 드라이브로 네트워크 드라이브 연결이 되었습니다.")}, testMessages().floatTexts());
}

TEST_F(NetworkSetupTest, FolderDialogFillsOrEmptiesThePath)
{
    const struct {
        QString chosen;
        QString path;
    } cases[] = {
        {{}, {}},
        {QStringLiteral("smb://SRV/소담셈II"), QStringLiteral("\\\\SRV\\소담셈II")},
        {QStringLiteral("\\\\SRV\\소담셈II"), QStringLiteral("\\\\SRV\\소담셈II")},
        {QStringLiteral("/mnt/srv"), QStringLiteral("/mnt/srv")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        store(QStringLiteral("\\\\OLD\\x"), QStringLiteral("H:"), 1);
        QString title;
        // The chooser runs while the button click is being handled, so it may refer to the title
        // and the row of this pass through the loop.
        auto w = open([&](QWidget*, const QString& t) {
            title = t;
            return c.chosen;
        });
        click(*w, QStringLiteral("chkAdven"));
        click(*w, QStringLiteral("btnPath"));
        EXPECT_EQ(QStringLiteral("서버 경로 설정(서버내『장비자재관리』폴더를 선택하세요.)"), title);
        EXPECT_EQ(c.path, path(*w)->text());
        // The stored letter belonged to the old path, so it is dropped in all rows, which also
        // turns the connect button on again.
        EXPECT_EQ(QString(), drive(*w)->text());
        EXPECT_TRUE(child<QPushButton>(*w, QStringLiteral("btnAutoNTDrv"))->isEnabled());
    }
}

// Return moves forward like Tab and Up moves back. The folder button lies between the two boxes in
// that order, so it is passed in both directions.
TEST_F(NetworkSetupTest, KeysMoveBetweenBoxesAndEscapeClosesWithoutSaving)
{
    store({}, {}, 1);
    auto w = open();
    click(*w, QStringLiteral("chkAdven"));
    path(*w)->setFocus();
    QTest::keyClicks(path(*w), QStringLiteral("\\\\SRV\\a"));
    QTest::keyClick(path(*w), Qt::Key_Return);
    // The focus may change only after the key press has been handled, so the test waits for it to
    // leave the box before it asks where it went.
    EXPECT_TRUE(Readiness::until([&] { return QApplication::focusWidget() != path(*w); }));
    EXPECT_EQ(child<QWidget>(*w, QStringLiteral("btnPath")), QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(drive(*w), QApplication::focusWidget());
    QTest::keyClicks(drive(*w), QStringLiteral("H:"));
    QTest::keyClick(drive(*w), Qt::Key_Up);
    EXPECT_TRUE(Readiness::until([&] { return QApplication::focusWidget() != drive(*w); }));
    EXPECT_EQ(child<QWidget>(*w, QStringLiteral("btnPath")), QApplication::focusWidget());
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(QDialog::Rejected, w->result());
    // The typed drive is lost on Escape. The setting still holds the empty text from store(), and
    // CSType was never written.
    EXPECT_EQ(QString(), setting(QStringLiteral("네트웍드라이브")));
    EXPECT_EQ(QStringLiteral("<none>"), setting(QStringLiteral("CSType")));
}

TEST_F(NetworkSetupTest, LooksRightCollapsedAndExpanded)
{
    store(QStringLiteral("\\\\SRV\\소담셈II"), QStringLiteral("H:"), 1);
    auto w = open();
    WindowLook::expectNothingCutOff(*w);
    WindowLook::grab(*w, QStringLiteral("FrmTool_NTSetup-collapsed"));
    const int collapsed = w->height();
    click(*w, QStringLiteral("chkAdven"));
    // Showing the server fields must make the window grow and not squeeze them into the old
    // height.
    EXPECT_GT(w->height(), collapsed);
    WindowLook::expectNothingCutOff(*w);
    // The frame is checked separately, so that the controls within it are measured against the
    // frame itself.
    WindowLook::expectNothingCutOff(*child<QFrame>(*w, QStringLiteral("FraSvrSetup")));
    WindowLook::grab(*w, QStringLiteral("FrmTool_NTSetup-expanded"));
}

TEST_F(NetworkSetupTest, MenuCommandOpensTheDialogAndDrivesAreFoldersOfTheProgram)
{
    // Registering the tools windows also installs a drive service of its own in place of the one
    // from SetUp, so drive folders now lie under NetDrives in the program folder and no longer
    // under /drives. TearDown puts back the service that was there before SetUp.
    RegisterToolsWindows();
    EXPECT_EQ(m_program + QStringLiteral("/NetDrives/H/DBS"), DbFolderOnDrive(QStringLiteral("H:")));
    EXPECT_EQ(QStringLiteral("H:"), DriveOfFolder(m_program + QStringLiteral("/NetDrives/H/DBS")));
    QString opened;
    // The driver has to be in place before the command runs, since the dialog would otherwise wait
    // for a user. It notes the dialog's name and title and closes it with Escape.
    DialogService::pushDriver([&](QDialog& d) {
        opened = d.objectName() + QLatin1Char(' ') + d.windowTitle();
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_TRUE(ChildWindowRegistry::runCommand(QStringLiteral("FrmTool_NTSetup"), nullptr));
    EXPECT_EQ(QStringLiteral("FrmTool_NTSetup 네트워크 설정"), opened);
    // The registry is shared by the whole process, so the commands are removed again for the tests
    // that follow.
    ChildWindowRegistry::clear();
}

}  // namespace
