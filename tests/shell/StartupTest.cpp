// Start-up driven end to end against a temporary program folder: single instance, environment check,
// settings, the missing database folder, the schema upgrade, and the shut-down services.
#include <QApplication>
#include <algorithm>
#include <csignal>
#include <functional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QLockFile>
#include <QPushButton>
#include <QTest>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "StartupFakes.h"
#include "core/AppState.h"
#include "core/ProgramFolder.h"
#include "core/WaitNotice.h"
#include "core/SettingsStore.h"
#include "db/SharingMark.h"
#include "db/SqliteSupport.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "masters/repo/UserRepo.h"
#include "shell/FrmLogin.h"
#include "ui/FrmProgress.h"
#include "ui/FrmWaitForOthers.h"
#include "shell/MainWindowLauncher.h"
#include "shell/SharingMarkCommand.h"
#include "shell/UpgradeProgressWindow.h"
#include "ui/SingleInstance.h"
#include "ui/cFpPreview.h"
#include "shell/modMain.h"
#include "support/DbFixture.h"
#include "support/LockingProcess.h"
#include "support/PreviousVersion.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

// Read once, while static objects are initialised. It serves as the application name of the
// settings and as the expected title of message boxes and, with a suffix, of the login window.
const QString kTitle = AppState::applicationTitle();
const QString kMissingFolderQuestionStart = QStringLiteral("데이터베이스 파일 경로가 없어졌거나 옮겨졌습니다.");

QString setting(const QString& app, const QString& section, const QString& key)
{
    return GetSetting(app, section, key, QStringLiteral("<none>"));
}

// Main() returns only an outcome, so the login window is looked up among the application's
// top-level widgets. A hidden login window is passed over, and null means that none is on the
// screen.
FrmLogin* shownLoginWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* login = qobject_cast<FrmLogin*>(w); login && login->isVisible())
            return login;
    }
    return nullptr;
}

// Base of the start-up tests: a program folder of its own for each test, with the process launcher
// and the network drives replaced by fakes. Members are destroyed in reverse order, so the fakes
// put the earlier services back before the folder object goes.
class StartupTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A request to end the process is only counted, so the test goes on and can check the
        // number afterwards.
        setEndProcessHandler([this](int) { ++endedAtOnce; });
        // Drops a factory that an earlier test may have left set, such as the counting one of the
        // shut-down test, whose counter is a local variable of that test.
        setFpPreviewFactory({});
    }
    void TearDown() override
    {
        // topLevelWidgets() returns a list of its own, so deleting windows inside the loop does
        // not disturb the iteration. The login windows go first, while the database is still open.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<FrmLogin*>(w))
                delete w;
        }
        DBTerminate();
        g_objFpPreview.reset();
        // The tests all start the program inside one process, so the instance lock must be given
        // back or the next Main() would take this one for a running program.
        SingleInstance::release();
        // The handler captures this fixture and must not be called once the test object is gone.
        setEndProcessHandler({});
    }

    QString dbsFile() const { return folder.filePath(QStringLiteral("DBS/dbMain.mdb")); }
    // Stores the value that makes FirstCheck() pass without running the check program or looking
    // at the database. Tests of later start-up steps use it to get past the check, and the fake
    // launcher uses it to play a check program that succeeds.
    void markEnvironmentChecked()
    {
        SaveSetting(QStringLiteral("탈보공통"), QStringLiteral("MDAC_Check"), QStringLiteral("CHECK_VALUE"),
                    QStringLiteral("YES"));
    }

    TestProgramFolder folder;
    FakeProcessLauncher launcher;
    FakeNetDrive drives;
    int endedAtOnce = 0;
};

TEST_F(StartupTest, SecondInstanceShowsOnlyTheMessageAndEnds)
{
    // QLockFile creates its file but not the folder around it, so the settings folder is made
    // before the lock is tried.
    QDir().mkpath(SettingsStore::root());
    // The test holds the lock itself, in place of a program that is already running. A time-out of
    // 0 makes tryLock() answer at once.
    QLockFile running(SingleInstance::lockFilePath());
    ASSERT_TRUE(running.tryLock(0));

    EXPECT_EQ(StartupOutcome::EndAtOnce, Main());
    EXPECT_EQ(QStringList{QStringLiteral("이미 프로그램이 실행 중입니다.")}, testMessages().boxTexts());
    EXPECT_EQ(kTitle, testMessages().lastBox().title);
    EXPECT_TRUE(launcher.calls.empty()) << "nothing else happens before the instance test";
    EXPECT_TRUE(running.isLocked()) << "the running instance keeps its lock";
}

// The environment check with and without the check program and the check value.
struct EnvironmentCase {
    // Becomes the last part of the test's name through the generator at the instantiation, so it
    // must be unique and hold only letters, digits and underscores.
    const char* name;
    bool checkValueYes;
    bool programInstalled;
    bool programStarts;
    bool programWritesYes;
    bool databaseWithOptions;
    // Expected answer of FirstCheck(). The five flags before it set the scene.
    bool passes;
    // Expected: whether the launcher was called. A program that is called but cannot start counts
    // as called, as in the case ProgramCannotStart.
    bool programRun;
};

class EnvironmentCheckTest : public StartupTest, public testing::WithParamInterface<EnvironmentCase> {};

// The check has three stages. A stored YES passes at once; otherwise an installed check program is
// started, and the value it leaves behind decides; with no program installed, the program looks at
// the database itself.
TEST_P(EnvironmentCheckTest, DecidesWhetherStartUpGoesOn)
{
    const EnvironmentCase& c = GetParam();
    if (c.checkValueYes)
        markEnvironmentChecked();
    if (c.programInstalled) {
        // An empty file is enough: its presence is what counts as installed, and the fake launcher
        // never executes it.
        QFile program(FirstCheckProgramPath());
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    }
    // With startable false the fake still records the call before it answers false, and it does
    // not run the action. That is why ProgramCannotStart fails although its programWritesYes is
    // true.
    launcher.startable = c.programStarts;
    if (c.programWritesYes)
        launcher.action = [this] { markEnvironmentChecked(); };
    if (c.databaseWithOptions)
        MakeDatabase(dbsFile());

    const bool passed = FirstCheck(QStringLiteral("/DBS/dbMain.mdb"), QStringLiteral("options"));

    EXPECT_EQ(c.passes, passed);
    // Fatal on a mismatch, because front() below needs a recorded call.
    ASSERT_EQ(c.programRun ? 1u : 0u, launcher.calls.size());
    if (c.programRun) {
        const FakeProcessLauncher::Call& call = launcher.calls.front();
        EXPECT_EQ(FirstCheckProgramPath(), call.program);
        EXPECT_EQ(QStringList{folder.path() + QStringLiteral("/DBS/dbMain.mdb|options")}, call.arguments);
        EXPECT_EQ(folder.path(), call.workingFolder);
        EXPECT_EQ(ProcessLauncher::WindowMode::Normal, call.mode);
    }
    EXPECT_TRUE(testMessages().records().empty()) << "the check never shows a message of its own";
}

// ProgramLeavesValueEmpty has a good database and still must fail: the program's own look at the
// database does not step in when an installed check program leaves no YES. NoProgramOwnCheckPasses
// has the same database without the check program, and passes.
INSTANTIATE_TEST_SUITE_P(Cases, EnvironmentCheckTest,
                         testing::Values(EnvironmentCase{"ValueYesSkipsTheProgram", true, true, true, false, false, true, false},
                                         EnvironmentCase{"ProgramWritesYes", false, true, true, true, false, true, true},
                                         EnvironmentCase{"ProgramLeavesValueEmpty", false, true, true, false, true, false, true},
                                         EnvironmentCase{"ProgramCannotStart", false, true, false, true, true, false, true},
                                         EnvironmentCase{"NoProgramOwnCheckPasses", false, false, true, false, true, true, false},
                                         EnvironmentCase{"NoProgramNoDatabase", false, false, true, false, false, false, false}),
                         [](const testing::TestParamInfo<EnvironmentCase>& info) { return std::string(info.param.name); });

TEST_F(StartupTest, ParameterTextIsTheProgramFolderFileBarAndTable)
{
    // The text begins with a space, which the argument handed to the launcher does not have. For a
    // program folder /tmp/x it reads " /tmp/x/DBS/dbMain.mdb|options".
    EXPECT_EQ(QLatin1Char(' ') + folder.path() + QStringLiteral("/DBS/dbMain.mdb|options"),
              FirstCheckParameterText(QStringLiteral("/DBS/dbMain.mdb"), QStringLiteral("options")));
}

TEST_F(StartupTest, OwnCheckRefusesADatabaseWithoutTheOptionsTable)
{
    MakeDatabase(dbsFile());
    // Everything else of a new installation's database stays in place, so it is the missing table
    // that the check trips on.
    RunOnDatabase(dbsFile(), {QStringLiteral("DROP TABLE options")});

    EXPECT_FALSE(FirstCheck(QStringLiteral("/DBS/dbMain.mdb"), QStringLiteral("options")));
    // A failed check stores nothing, so the next start checks again instead of skipping.
    EXPECT_EQ(QStringLiteral("<none>"),
              setting(QStringLiteral("탈보공통"), QStringLiteral("MDAC_Check"), QStringLiteral("CHECK_VALUE")));
}

TEST_F(StartupTest, OwnCheckWritesYesSoTheNextStartSkipsIt)
{
    MakeDatabase(dbsFile());
    // No check program lies in the folder, so FirstCheck() decides by its own look at the
    // database.
    ASSERT_TRUE(FirstCheck(QStringLiteral("/DBS/dbMain.mdb"), QStringLiteral("options")));
    EXPECT_EQ(QStringLiteral("YES"),
              setting(QStringLiteral("탈보공통"), QStringLiteral("MDAC_Check"), QStringLiteral("CHECK_VALUE")));
}

// The plain case: no setting is stored beforehand, so the environment check, the folder and the
// installation type all take their defaults. The other start-up tests each change one part of this
// scene.
TEST_F(StartupTest, FirstStartWithEmptySettingsReachesTheLoginWindow)
{
    MakeDatabase(dbsFile());

    ASSERT_EQ(StartupOutcome::LoginShown, Main());

    EXPECT_TRUE(testMessages().records().empty());
    EXPECT_EQ(QStringLiteral("<none>"), setting(kTitle, QStringLiteral("Config"), QStringLiteral("DB경로")))
        << "the default folder is used, not written";
    EXPECT_EQ(folder.path() + QStringLiteral("/DBS"), g_sDBPath);
    EXPECT_EQ(dbsFile(), g_sDBFile);
    EXPECT_EQ(folder.path(), setting(kTitle, QStringLiteral("Config"), QStringLiteral("AppPath")));
    EXPECT_FALSE(setting(kTitle, QStringLiteral("Config"), QStringLiteral("AppExeName")).isEmpty());
    // Kept under an application name other than kTitle. Tests of starts that end early look for
    // the absence of this value, which shows that start-up did not get this far.
    EXPECT_EQ(QStringLiteral("99"), setting(QStringLiteral("VuDeveVerez"), QStringLiteral("Config"), QStringLiteral("AppID")));
    // No CSType is stored, and start-up takes that as 0, a server installation. A client has 1
    // there.
    EXPECT_EQ(0, g_nCSType);
    EXPECT_TRUE(g_bUseFormStyle);
    ASSERT_TRUE(g_objFpPreview);
    EXPECT_EQ(kTitle + QStringLiteral("_PritSetUp"), g_objFpPreview->printSettingsAppName());
    EXPECT_TRUE(DBIsConnected());
    FrmLogin* login = shownLoginWindow();
    ASSERT_NE(nullptr, login);
    EXPECT_EQ(kTitle + QStringLiteral(" 로그인"), login->windowTitle());
}

// The rows a report of a killed run kept in the temporary folder go at the next start; a running
// process's stay.
TEST_F(StartupTest, TheStartRemovesWhatAKilledRunLeftInTheTemporaryFolder)
{
    MakeDatabase(dbsFile());
    QTemporaryDir temp;
    // Qt takes the temporary folder from TMPDIR on Unix, and the variable belongs to the whole
    // process. The folder object above is made first, so it lies in the ordinary temporary folder.
    const QByteArray tempBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    // The id is read while QProcess still counts the program as running; after waitForFinished()
    // it would be 0. The folder name carries it, which is how start-up can tell whose rows these
    // are.
    const QString left = temp.filePath(QStringLiteral("equip-kept-%1-aB3dE9").arg(ended.processId()));
    // Waiting also collects the ended process, so that its id no longer belongs to an existing one
    // when Main() looks.
    ASSERT_TRUE(ended.waitForFinished());
    ASSERT_TRUE(QDir().mkpath(left));
    // The test's own process id stands for a program that is still running.
    const QString running = temp.filePath(QStringLiteral("equip-kept-%1-aB3dE9").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(QDir().mkpath(running));

    const StartupOutcome outcome = Main();
    // Done before the ASSERT, which would otherwise leave the test with TMPDIR still naming a
    // folder that is about to be deleted.
    qputenv("TMPDIR", tempBefore);
    ASSERT_EQ(StartupOutcome::LoginShown, outcome);
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(running));
}

TEST_F(StartupTest, NewInstallationLogsInWithItsFirstUserAndHandsOverToTheMainWindow)
{
    MakeDatabase(dbsFile(), QStringLiteral("first-pw"));
    SaveSetting(kTitle, QStringLiteral("Config"), QStringLiteral("NoMsg"), QStringLiteral("1"));
    int mainWindows = 0;
    // Counts the hand-overs instead of opening a main window. The lambda refers to a local
    // variable, so the last line of the test takes it out again.
    setMainWindowLauncher([&] { ++mainWindows; });

    ASSERT_EQ(StartupOutcome::LoginShown, Main());
    FrmLogin* login = shownLoginWindow();
    ASSERT_NE(nullptr, login);
    auto* txtPass = login->findChild<QLineEdit*>(QStringLiteral("txtPass"));
    // Only the password is typed: the login window comes up with the user already in place, and
    // Return in the password field logs in.
    QTest::keyClicks(txtPass, QStringLiteral("first-pw"));
    QTest::keyClick(txtPass, Qt::Key_Return);

    EXPECT_EQ(1, mainWindows);
    // The user was made as "admin"; after the login the program knows it in capitals.
    EXPECT_EQ(QStringLiteral("ADMIN"), g_sLoginID);
    EXPECT_EQ(1, g_nOfficeCode);
    EXPECT_EQ(0, endedAtOnce);
    EXPECT_TRUE(testMessages().records().empty());
    setMainWindowLauncher({});
}

TEST_F(StartupTest, EncryptedDatabasePassesTheCheckAndOpensWithTheConfiguredPassword)
{
    QDir().mkpath(folder.filePath(QStringLiteral("DBS")));
    // Made directly, as MakeDatabase() gives its file no password. The check value is not stored
    // either, so the environment check has to open the encrypted file as well as the connection
    // that follows it.
    CreateNewDatabase(dbsFile(), QStringLiteral("installation-key"),
                      {UserRepo::firstUserInsert(FirstUser{QStringLiteral("admin"), QString(), QString()})});
    SaveSetting(kTitle, QStringLiteral("Config"), QStringLiteral("DBPassword"), QStringLiteral("installation-key"));

    ASSERT_EQ(StartupOutcome::LoginShown, Main());
    EXPECT_TRUE(DBIsConnected());
    EXPECT_TRUE(testMessages().records().empty());

    // The password has left the settings file; the next start finds it where it went.
    QFile settings(QDir(SettingsStore::root()).filePath(kTitle + QStringLiteral(".ini")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settings.readAll().contains("installation-key"));
    // Called by hand to play the end of one run and the beginning of the next: the database is
    // closed and the instance lock given back. The folder and the fakes are members, so the files
    // and settings of the first run are still there.
    TearDown();
    SetUp();
    ASSERT_EQ(StartupOutcome::LoginShown, Main());
    EXPECT_TRUE(DBIsConnected());
    EXPECT_TRUE(testMessages().records().empty());
}

TEST_F(StartupTest, StoredEmptyDatabaseFolderIsReplacedAndSaved)
{
    markEnvironmentChecked();
    MakeDatabase(dbsFile());
    // A stored empty folder is treated unlike a missing key. In the first-start test the key is
    // missing, and the default folder is used without being written; here the empty value is
    // replaced by the default and the setting is saved.
    SaveSetting(kTitle, QStringLiteral("Config"), QStringLiteral("DB경로"), QString());
    SaveSetting(kTitle, QStringLiteral("Config"), QStringLiteral("AppPath"), QStringLiteral("/elsewhere"));

    ASSERT_EQ(StartupOutcome::LoginShown, Main());
    EXPECT_EQ(folder.path() + QStringLiteral("/DBS"), setting(kTitle, QStringLiteral("Config"), QStringLiteral("DB경로")));
    EXPECT_EQ(QStringLiteral("/elsewhere"), setting(kTitle, QStringLiteral("Config"), QStringLiteral("AppPath")))
        << "a stored program folder is kept";
}

TEST_F(StartupTest, FailedUpgradeEndsBeforeTheLoginWithoutAppId)
{
    markEnvironmentChecked();
    MakeDatabase(dbsFile());
    // An old version whose tables cannot take the new columns.
    RunOnDatabase(dbsFile(), {QStringLiteral("UPDATE options SET optvalue = '0' WHERE optname = 'dbver'"),
                              QStringLiteral("DROP TABLE IF EXISTS product"), QStringLiteral("DROP TABLE IF EXISTS site"),
                              QStringLiteral("DROP TABLE IF EXISTS product_info")});

    EXPECT_EQ(StartupOutcome::EndAtOnce, Main());
    // The value is written only by a start that gets past the upgrade, so a later program cannot
    // take this failed start for a good one.
    EXPECT_EQ(QStringLiteral("<none>"),
              setting(QStringLiteral("VuDeveVerez"), QStringLiteral("Config"), QStringLiteral("AppID")));
    EXPECT_EQ(nullptr, shownLoginWindow());
    // The upgrade may well have said something by now; what must not appear is the report that it
    // is done.
    EXPECT_FALSE(testMessages().boxTexts().contains(QStringLiteral("업그레이드가 완료되었습니다.")));
}

/// The bytes of a file ("" when it does not open).
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file that a newer build of the program marked as shared its own way: the start says so, naming the
// file's mark and this build's and the command that lowers the mark, and ends before anything is written
// to the file (the schema upgrade it would otherwise make included).
TEST_F(StartupTest, AFileThatANewerBuildMarkedIsLeftAsItIsAndTheStartEndsWithAWord)
{
    markEnvironmentChecked();
    MakeDatabase(dbsFile());
    // The nearest mark above this build's own, so the test also pins down where the refusal
    // begins.
    const int marked = SharingMark::kOwnWay + 1;
    // The version 0 would set off the schema upgrade. With it in the file, unchanged bytes show
    // that the mark is looked at before the upgrade, not merely that there was nothing to do.
    RunOnDatabase(dbsFile(), {QStringLiteral("UPDATE options SET optvalue = '0' WHERE optname = 'dbver'"),
                              QStringLiteral("PRAGMA user_version = %1").arg(marked)});
    const QByteArray before = fileBytes(dbsFile());

    EXPECT_EQ(StartupOutcome::EndAtOnce, Main());
    const QStringList texts = testMessages().boxTexts();
    ASSERT_EQ(1, texts.size()) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts[0].startsWith(
        QStringLiteral("이 자료 파일에는 이 PC의 프로그램보다 새 버전의 프로그램이 쓰는 공유 표시가 있습니다.")))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(
        QStringLiteral("(이 파일의 공유 표시 %1, 이 PC 프로그램의 공유 표시 %2)").arg(marked).arg(SharingMark::kOwnWay)))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("이 PC의 프로그램을 새 버전으로 업데이트"))) << "the words say what to do";
    // The command must be the very end of the text: the test after this one takes the last line of
    // the box and runs it.
    EXPECT_TRUE(texts[0].endsWith(SharingMark::wayBackCommand(marked))) << "and name the way back: " << texts[0].toStdString();
    EXPECT_EQ(nullptr, shownLoginWindow());
    EXPECT_EQ(QStringLiteral("<none>"),
              setting(QStringLiteral("VuDeveVerez"), QStringLiteral("Config"), QStringLiteral("AppID")));
    // The file is closed before the comparison, so that a write held back until closing would be
    // noticed too.
    DBTerminate();
    EXPECT_EQ(before, fileBytes(dbsFile())) << "the file was written";
}

// The way back the start names, run as the office would type it: without the confirmation it changes
// nothing; with it the mark is this build's again and the next start shows the login window. The
// command opens the file the start opens (the installation's database folder, here one that is not
// the program folder's "DBS").
TEST_F(StartupTest, TheCommandTheStartNamesLowersAMarkNoBuildUsesAndTheNextStartGoesOn)
{
    markEnvironmentChecked();
    const QString elsewhere = folder.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    SaveSetting(kTitle, QString::fromUtf8(StartupSettings::kConfigSection), QString::fromUtf8(StartupSettings::kDbPathKey),
                elsewhere);
    const QString file = elsewhere + QStringLiteral("/dbMain.mdb");
    MakeDatabase(file);
    // Well above this build's mark, for a file whose mark no build in use would have written.
    const int marked = SharingMark::kOwnWay + 7;
    RunOnDatabase(file, {QStringLiteral("PRAGMA user_version = %1").arg(marked)});

    ASSERT_EQ(StartupOutcome::EndAtOnce, Main());
    const QString box = testMessages().boxTexts().value(0);
    // Taken from the box as a user would copy it: its last line, split by the rules of a command
    // line, so a quoted folder name with spaces stays one argument.
    const QStringList command = QProcess::splitCommand(box.split(QStringLiteral("\r\n")).last());
    // The program, the lowering option, the mark and the confirmation make four; at least one more
    // has to name the program folder. The check below offers no other usable source for it, only
    // an empty text and a folder that does not fit.
    ASSERT_GE(command.size(), 5) << box.toStdString();
    // As main() is given them: the program, then its options; the program folder is this one.
    EXPECT_EQ(ProgramFolder::path(), ProgramFolder::resolve(command, QString(), QStringLiteral("/nowhere")));
    // Clears away what the ended start left in this process, since the command would run on its
    // own. The messages are emptied so that the later check for none speaks of the command alone.
    DBTerminate();
    SingleInstance::release();
    testMessages().clear();

    QStringList unconfirmed = command;
    // The rest of the command stays word for word, so the refusal can be put down to the missing
    // confirmation.
    unconfirmed.removeAll(QString::fromLatin1(SharingMark::kNoNewerBuildOption));
    const QByteArray before = fileBytes(file);
    const SharingMarkCommand::Result refused = SharingMarkCommand::run(unconfirmed);
    // The exit codes seen in these tests are 0 for a lowered mark, 1 for a wait that was stopped
    // and 2 for a missing confirmation.
    EXPECT_EQ(2, refused.exitCode) << refused.text.toStdString();
    EXPECT_TRUE(refused.text.contains(QString::fromLatin1(SharingMark::kNoNewerBuildOption))) << "says what is missing";
    EXPECT_EQ(before, fileBytes(file));

    const SharingMarkCommand::Result lowered = SharingMarkCommand::run(command);
    EXPECT_EQ(0, lowered.exitCode) << lowered.text.toStdString();
    EXPECT_TRUE(lowered.text.contains(QDir::toNativeSeparators(file))) << "names the file it lowered";
    EXPECT_TRUE(testMessages().records().empty());

    ASSERT_EQ(StartupOutcome::LoginShown, Main());
    // Lowered means set to this build's own mark, not to 0.
    EXPECT_EQ(SharingMark::kOwnWay, DBGetValue(QStringLiteral("PRAGMA user_version")).toInt());
    EXPECT_TRUE(testMessages().boxTexts().isEmpty()) << testMessages().boxTexts().join(QLatin1Char('|')).toStdString();
}

// The way back waits for another PC's save as a save does, past the statements' busy time-out: after a
// second it says on the terminal what it waits for and how to stop waiting, and it lowers the mark once that
// save is over; stopped (Ctrl+C), it lowers nothing and says so.
TEST_F(StartupTest, TheWayBackWaitsForAnotherPcsSaveAsASaveDoes)
{
    MakeDatabase(dbsFile());
    const int marked = SharingMark::kOwnWay + 1;
    const QStringList command{QStringLiteral("equipcenter"), QString::fromLatin1(SharingMark::kLowerOption),
                              QString::number(marked), QString::fromLatin1(SharingMark::kNoNewerBuildOption)};
    // Reads the time-out before the test changes it and puts it back in its destructor, so a
    // failing ASSERT, which returns at once, cannot leave the short one to later tests.
    const struct BusyTimeOutAfter {
        int busy = DBBusyTimeout();
        ~BusyTimeOutAfter() { SetDBBusyTimeout(busy); }
    } busyAfter;
    // A tenth of a second is far less than the second after which the wait speaks up. A command
    // that gave up at the busy time-out would therefore end with nothing said.
    SetDBBusyTimeout(100);
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped" : "waited for");
        // Set again in each round, so that both begin with the same mark whatever the round before
        // did to it.
        RunOnDatabase(dbsFile(), {QStringLiteral("PRAGMA user_version = %1").arg(marked)});
        OtherPc other(dbsFile());
        // BEGIN IMMEDIATE takes SQLite's write lock at once: the file can still be read, but
        // nobody else can begin to write. The open transaction plays a save in progress.
        other.exec("BEGIN IMMEDIATE");
        other.exec("CREATE TABLE meanwhile (n INTEGER)");
        // Taken while the other transaction is open, so the comparison after a stopped wait covers
        // just the time in which the command ran.
        const QByteArray before = fileBytes(dbsFile());
        QStringList said;
        // The command calls this for each line it says while it waits, and the answer decides how
        // the wait ends. SIGINT is raised in the test's own process, so the command has to catch
        // it while waiting. In the other round the first line ends the other save, and later lines
        // change nothing.
        const SharingMarkCommand::Result result = SharingMarkCommand::run(command, [&](const QString& line) {
            said.append(line);
            if (stopped)
                ::raise(SIGINT);  // the office presses Ctrl+C
            else if (said.size() == 1)
                other.exec("ROLLBACK");  // the other PC's save is over
        });
        // After a stopped wait the other transaction is still open and is ended here. After the
        // other round it is over already, so a refusal of this statement is no failure.
        other.tryExec("ROLLBACK");

        ASSERT_FALSE(said.isEmpty()) << "said nothing while it waited: " << result.text.toStdString();
        EXPECT_TRUE(said.front().contains(QStringLiteral("다른 PC나 다른 프로그램이 자료를 저장하고 있어")))
            << said.front().toStdString();
        EXPECT_TRUE(said.front().contains(QStringLiteral("Ctrl+C"))) << said.front().toStdString();
        if (stopped) {
            EXPECT_EQ(1, result.exitCode) << result.text.toStdString();
            EXPECT_TRUE(result.text.contains(QStringLiteral("기다리기를 그만두어 공유 표시를 낮추지 않았습니다")))
                << result.text.toStdString();
            EXPECT_EQ(before, fileBytes(dbsFile())) << "the file was written";
        } else {
            EXPECT_EQ(0, result.exitCode) << result.text.toStdString();
            // The command works without the program's connection, so one is opened to read the
            // mark back.
            ASSERT_TRUE(DBConnect(dbsFile(), QString()));
            EXPECT_EQ(SharingMark::kOwnWay, DBGetValue(QStringLiteral("PRAGMA user_version")).toInt());
            DBTerminate();
        }
    }
}

/// The program's window of a wait for another PC, installed as main() installs it, through which the test
/// looks at what it shows each time the wait goes on.
class WatchedWaitWindow final : public WaitNotice {
public:
    // The earlier notice is remembered and put back by the destructor, so objects of this class
    // must end in the reverse order of their making.
    WatchedWaitWindow() { m_before = setWaitNotice(this); }
    ~WatchedWaitWindow() override { setWaitNotice(m_before); }
    // A copy would put the earlier notice back a second time, while this one is still in use.
    WatchedWaitWindow(const WatchedWaitWindow&) = delete;
    WatchedWaitWindow& operator=(const WatchedWaitWindow&) = delete;

    bool waiting(qint64 waitedMs) override
    {
        // The window goes first, so that it is already up to date when the test looks at it. Its
        // answer is taken before the callback runs; a click on the stop button made in there
        // therefore shows in the answer to the next call.
        const bool goOn = window.waiting(waitedMs);
        if (window.isVisible() && whileShown)
            whileShown();
        return goOn;
    }
    void waitingFor(const WaitCause& cause) override { window.waitingFor(cause); }
    void over() override { window.over(); }

    FrmWaitForOthers window;
    // Called at every step of the wait while the window is visible, not just at the first; left
    // empty, it does nothing.
    std::function<void()> whileShown;

private:
    WaitNotice* m_before = nullptr;
};

// A start that meets another PC's save holding the file (its commit writing) waits for it as a read does,
// past the time a start waited before: after a second the window says that it waits for another PC's save,
// and the start goes on to the login once that save is over. Stopped there, the start ends with a word that
// says so, and leaves the file as it is.
TEST_F(StartupTest, AStartThatMeetsAnotherPcsSaveShowsItsWaitAndCanBeStopped)
{
    markEnvironmentChecked();
    MakeDatabase(dbsFile());
    RunOnDatabase(dbsFile(), {QStringLiteral("CREATE TABLE saves (n INTEGER)")});
    // Keeps the connection time-out and restores it on every way out of the test, a failed ASSERT
    // included.
    const struct ConnectTimeOutAfter {
        int ms = DBConnectTimeout();
        ~ConnectTimeOutAfter() { SetDBConnectTimeout(ms); }
    } connectAfter;
    // How long a start waits at most where it shows nothing.
    SetDBConnectTimeout(4000);
    // Lives through both rounds, while its callback refers to variables of a single round.
    WatchedWaitWindow notice;
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped" : "waited for");
        // A new process for each round, which opens the file first and begins its save only at
        // hold(). From then on it keeps the file until commit() or its own end.
        SlowSaveProcess other(dbsFile());
        ASSERT_TRUE(other.locked()) << "the other PC did not open the file";
        ASSERT_TRUE(other.hold()) << "the other PC did not begin its save";
        const QByteArray before = fileBytes(dbsFile());
        QString title;
        QString text;
        bool committed = false;
        // Acts on the first call only: once the title is noted, later calls return at the top. The
        // button is thus clicked, or the other save finished, a single time, after the texts on
        // the window have been read.
        notice.whileShown = [&] {
            if (!title.isEmpty())
                return;
            title = notice.window.windowTitle();
            if (const auto* label = notice.window.findChild<QLabel*>(QStringLiteral("lblWait")))
                text = label->text();
            if (stopped)
                QTest::mouseClick(notice.window.findChild<QPushButton*>(QStringLiteral("cmdStop")), Qt::LeftButton);
            else
                committed = other.commit();
        };

        const StartupOutcome outcome = Main();
        // Cleared before the round ends, because the lambda holds references to the title, text
        // and process of this round.
        notice.whileShown = {};
        EXPECT_EQ(QStringLiteral("읽기 대기"), title) << "the start waited without a word";
        EXPECT_TRUE(text.contains(QStringLiteral("다른 PC나 다른 프로그램이 자료를 저장하고 있어"))) << text.toStdString();
        const QStringList boxes = testMessages().boxTexts();
        if (stopped) {
            EXPECT_EQ(StartupOutcome::EndAtOnce, outcome);
            ASSERT_EQ(1, boxes.size()) << boxes.join(QLatin1Char('|')).toStdString();
            // The program's own word, naming the file, with no number of the failure before it.
            EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("DB 연결 실패\r\n다른 PC나 다른 프로그램의 저장이 끝나기를 기다리다 "
                                                           "프로그램 시작을 그만두었습니다.")))
                << boxes[0].toStdString();
            EXPECT_TRUE(
                boxes[0].contains(QStringLiteral("\r\n파일) ") + QDir::toNativeSeparators(dbsFile()) + QStringLiteral("\r\n")))
                << boxes[0].toStdString();
            EXPECT_EQ(nullptr, shownLoginWindow());
            EXPECT_FALSE(DBIsConnected());
            // The other process has not committed, and the stopped start must not have written
            // either, so the file still has the bytes it had when the save began.
            EXPECT_EQ(before, fileBytes(dbsFile())) << "the file was written";
        } else {
            EXPECT_TRUE(committed) << "the other PC's save did not go through";
            EXPECT_EQ(StartupOutcome::LoginShown, outcome) << boxes.join(QLatin1Char('|')).toStdString();
            EXPECT_NE(nullptr, shownLoginWindow());
            // The table was made empty, so the one row can come only from the other process. A
            // start that had kept to what it read before the wait would count 0.
            EXPECT_EQ(1, DBGetValue(QStringLiteral("SELECT count(*) FROM saves")).toInt()) << "the start does not see the save";
        }
        // Each round is a start of its own, so its connection, instance lock and messages are
        // cleared before the next.
        DBTerminate();
        SingleInstance::release();
        testMessages().clear();
    }
}

// A file made by the builds before the mark is marked with this build's way at start.
TEST_F(StartupTest, AFileOfTheBuildsBeforeTheMarkIsMarkedAtStart)
{
    markEnvironmentChecked();
    MakeDatabase(dbsFile());
    // SQLite gives 0 as the user_version of a file in which it was never set, so 0 stands for a
    // file without a mark.
    RunOnDatabase(dbsFile(), {QStringLiteral("PRAGMA user_version = 0")});

    ASSERT_EQ(StartupOutcome::LoginShown, Main());
    EXPECT_EQ(SharingMark::kOwnWay, DBGetValue(QStringLiteral("PRAGMA user_version")).toInt());
    // The mark is set without a word to the user.
    EXPECT_TRUE(testMessages().records().empty());
}

/// The windows' part in a start: each caption the progress window takes and when the login window shows,
/// with the number of messages shown by then.
class StartWatch : public QObject {
public:
    // A filter on the application object sees the events of every window, also of those that do
    // not exist yet. The progress and login windows are made inside Main(), where the test cannot
    // reach them beforehand.
    StartWatch() { qApp->installEventFilter(this); }
    ~StartWatch() override { qApp->removeEventFilter(this); }
    struct Seen {
        QString what;
        int messages = 0;
    };
    std::vector<Seen> seen;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(object);
        // Child widgets get show and title events too; only windows count here.
        if (!widget || !widget->isWindow())
            return false;
        // The number of messages at this moment puts windows and message boxes into one order: 1
        // means after the first box and before the second.
        const int messages = int(testMessages().records().size());
        if (event->type() == QEvent::WindowTitleChange && widget->objectName() == QLatin1String("FrmProgress"))
            seen.push_back({widget->windowTitle(), messages});
        else if (event->type() == QEvent::Show && qobject_cast<FrmLogin*>(widget))
            seen.push_back({QStringLiteral("login"), messages});
        // The watch only looks on; true would keep the event from the window.
        return false;
    }
};

// A file of the previous version is upgraded before the login, and the progress window says meanwhile
// which step runs and what it does, between the message that the upgrade comes and the one that it is
// done; it has gone when the login window shows.
TEST_F(StartupTest, APreviousVersionsFileShowsTheUpgradesStepsBeforeTheLogin)
{
    markEnvironmentChecked();
    MakeDatabase(dbsFile());
    ASSERT_TRUE(MakePreviousVersion(dbsFile(), 500));
    StartWatch watch;

    ASSERT_EQ(StartupOutcome::LoginShown, Main());
    EXPECT_EQ(QStringList({QStringLiteral("데이터베이스가 업그레이드 되었습니다.\r\n\r\n곧 업그레이드 작업이 진행 됩니다."),
                           QStringLiteral("업그레이드가 완료되었습니다.")}),
              testMessages().boxTexts());
    // Fatal, because front() and back() are read below, and because a single caption would not
    // show that the steps are named one by one.
    ASSERT_GT(watch.seen.size(), 5u);
    // Takes the number of steps from the first caption: the part after its last slash, less one
    // closing character. A caption that ends in "1/12)" gives "12)" and then 12. A text that is no
    // number gives 0, and the next line stops the test.
    const int steps = QStringView(watch.seen.front().what).split(QLatin1Char('/')).back().chopped(1).toInt();
    ASSERT_GT(steps, 5);
    EXPECT_EQ(UpgradeProgressWindow::caption(QStringLiteral("테이블 만들기: product_fee_state"), 1, steps),
              watch.seen.front().what);
    bool indexShown = false;
    // Goes through all entries but the last, which has to be the login window. Adding 1 on the
    // left avoids taking 1 from an unsigned size.
    for (size_t i = 0; i + 1 < watch.seen.size(); ++i) {
        SCOPED_TRACE(watch.seen[i].what.toStdString());
        EXPECT_TRUE(watch.seen[i].what.startsWith(QStringLiteral("DB업그레이드 - ")));
        EXPECT_EQ(1, watch.seen[i].messages) << "after the message that the upgrade comes, before the one it is done";
        // One index step is looked for by name anywhere in the list, so the test does not depend
        // on its place among the steps.
        indexShown = indexShown || watch.seen[i].what.contains(QStringLiteral("색인 만들기: product_move_at_in"));
    }
    EXPECT_TRUE(indexShown);
    EXPECT_EQ(QStringLiteral("login"), watch.seen.back().what);
    // Both messages, the one before the upgrade and the one after it, have been shown by the time
    // the login appears.
    EXPECT_EQ(2, watch.seen.back().messages);
    EXPECT_FALSE(FrmProgress::isLoaded());
}

// A file that is no database of this system ends the start at the connection, with its one message,
// and is left as it was: no upgrade runs on it and nothing is written to it.
TEST_F(StartupTest, FileThatIsNoDatabaseEndsAtTheConnectionUntouched)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    // Gives back a function that keeps its own copy of the bytes and writes them to whatever path
    // it is handed. The inner function returns nothing, as an ASSERT inside it requires.
    const auto writeBytes = [](const QByteArray& bytes) {
        return [bytes](const QString& path) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
    };
    // The file of the round before has been removed, so this connection starts a new one and fills
    // it with the given statements.
    const auto sqliteFile = [](const QStringList& statements) {
        return [statements](const QString& path) {
            sqlite3* db = SqliteSupport::openConnection(path, QString(), false, true, 1000);
            for (const QString& sql : statements)
                SqliteSupport::exec(db, sql);
            sqlite3_close(db);
        };
    };
    const Case cases[] = {
        {"text", writeBytes("this is no database file, and it is long enough to be read as one.")},
        {"empty file", writeBytes(QByteArray())},
        {"database without tables", sqliteFile({QStringLiteral("PRAGMA user_version = 7")})},
        {"another program's database", sqliteFile({QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)"),
                                                   QStringLiteral("INSERT INTO notes (body) VALUES ('hello')")})},
    };
    // With the check value stored, the environment check passes without looking at the file.
    // Otherwise that check could refuse it first, and the connection would never be tried.
    markEnvironmentChecked();
    QDir().mkpath(folder.filePath(QStringLiteral("DBS")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dbsFile());
        c.make(dbsFile());
        QFile before(dbsFile());
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        testMessages().clear();

        EXPECT_EQ(StartupOutcome::EndAtOnce, Main());
        ASSERT_EQ(1, testMessages().boxTexts().size()) << testMessages().boxTexts().join(u'|').toStdString();
        EXPECT_TRUE(testMessages().boxTexts().front().startsWith(QStringLiteral("DB 연결 실패\r\n")));
        EXPECT_EQ(nullptr, shownLoginWindow());
        QFile after(dbsFile());
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(bytes, after.readAll()) << "nothing is written to the file";
        // SQLite keeps a rollback journal beside the file while it writes, so one left here would
        // tell of a write that was begun.
        EXPECT_FALSE(QFile::exists(dbsFile() + QStringLiteral("-journal")));
        // TearDown() runs only once, after the last case, so what a start leaves in the process is
        // cleared here for the next round.
        g_objFpPreview.reset();
        SingleInstance::release();
    }
}

// The missing database folder: server and client installations.
class MissingFolderTest : public StartupTest {
protected:
    // The stored database folder lies below a mount point that does not exist, so every start here
    // finds it missing. The environment check is passed beforehand, as the missing folder comes
    // after it.
    void SetUp() override
    {
        StartupTest::SetUp();
        markEnvironmentChecked();
        SaveSetting(kTitle, QStringLiteral("Config"), QStringLiteral("DB경로"),
                    mountOf(QStringLiteral("server")) + QStringLiteral("/DBS"));
    }
    /// A mount point below the program folder; it stands for a drive.
    QString mountOf(const QString& name) const { return folder.filePath(QStringLiteral("mnt/") + name); }
    // Makes this a client installation with a share to connect again. All three values are needed:
    // with the drive left out, start-up does not try to connect and asks its question at once.
    void storeNetwork(const QString& path, const QString& drive)
    {
        SaveSetting(kTitle, QStringLiteral("환경설정"), QStringLiteral("CSType"), QStringLiteral("1"));
        SaveSetting(kTitle, QStringLiteral("환경설정"), QStringLiteral("네트웍경로"), path);
        SaveSetting(kTitle, QStringLiteral("환경설정"), QStringLiteral("네트웍드라이브"), drive);
    }
    /// The share appears at the mount point with the database in it.
    void shareAppearsAt(const QString& mount)
    {
        // Both are needed: the fake runs onConnect only when connectAnswer is not empty. The
        // database is made during the connection, so the folder is still missing when start-up
        // first looks for it.
        drives.connectAnswer = mount;
        drives.onConnect = [mount] { MakeDatabase(mount + QStringLiteral("/DBS/dbMain.mdb")); };
    }
    void expectQuestion() const
    {
        const auto& records = testMessages().records();
        // The question is searched for by its buttons, since a failed connection puts a box before
        // it and the answer Yes puts one after it.
        const auto found = std::find_if(records.begin(), records.end(),
                                        [](const ScriptedMessageService::Record& r) { return r.buttons == MsgButtons::YesNo; });
        ASSERT_NE(records.end(), found) << "the question was not asked";
        const ScriptedMessageService::Record& q = *found;
        EXPECT_EQ(QStringLiteral("데이터베이스 파일 경로가 없어졌거나 옮겨졌습니다.\r\n데이터베이스 파일 경로를 확인하세요.\r\n"
                                 "DB경로를 현재 컴퓨터[C:]로 변경하시겠습니까?\r\n")
                      + mountOf(QStringLiteral("server")) + QStringLiteral("/DBS"),
                  q.text);
        EXPECT_EQ(QStringLiteral("파일 경로 오류"), q.title);
        // No is the default, so pressing Enter without reading leaves the settings as they are.
        EXPECT_EQ(vbNo, q.defaultAnswer);
    }
};

TEST_F(MissingFolderTest, ServerModeNoEndsWithSettingsUnchanged)
{
    // Answers are laid down before Main(), because the box comes up and must be answered inside
    // that call.
    testMessages().answer(vbNo);
    EXPECT_EQ(StartupOutcome::EndAtOnce, Main());
    ASSERT_EQ(1, testMessages().boxTexts().size());
    EXPECT_TRUE(testMessages().boxTexts().front().startsWith(kMissingFolderQuestionStart));
    EXPECT_EQ(vbNo, testMessages().lastBox().defaultAnswer);
    EXPECT_EQ(QStringLiteral("파일 경로 오류"), testMessages().lastBox().title);
    // A missing CSType counts as a server installation, and answering No does not write one.
    EXPECT_EQ(QStringLiteral("<none>"), setting(kTitle, QStringLiteral("환경설정"), QStringLiteral("CSType")));
    EXPECT_EQ(mountOf(QStringLiteral("server")) + QStringLiteral("/DBS"),
              setting(kTitle, QStringLiteral("Config"), QStringLiteral("DB경로")));
    EXPECT_TRUE(drives.connects.empty()) << "a server installation maps nothing";
}

TEST_F(MissingFolderTest, YesMovesTheDatabaseHereAndAsksForARestart)
{
    // A client without a stored share, so no connection is tried before the question. It also
    // gives the answer Yes something to change: CSType goes from 1 back to 0.
    SaveSetting(kTitle, QStringLiteral("환경설정"), QStringLiteral("CSType"), QStringLiteral("1"));
    testMessages().answer(vbYes);

    EXPECT_EQ(StartupOutcome::EndAtOnce, Main());
    expectQuestion();
    EXPECT_EQ(QStringLiteral("DB경로가 현재 컴퓨터로 변경되었습니다.\r\n프로그램을 다시 시작하세요."),
              testMessages().lastBox().text);
    EXPECT_EQ(folder.path() + QStringLiteral("/DBS"), setting(kTitle, QStringLiteral("Config"), QStringLiteral("DB경로")));
    EXPECT_EQ(QStringLiteral("0"), setting(kTitle, QStringLiteral("환경설정"), QStringLiteral("CSType")));
    // Yes changes the settings only; the database is opened at the next start, from the new
    // folder.
    EXPECT_FALSE(DBIsConnected());
}

TEST_F(MissingFolderTest, ClientRemapOnTheSameDriveOpensWithoutAQuestion)
{
    const QString mount = mountOf(QStringLiteral("server"));
    storeNetwork(QStringLiteral("//server/equip"), mount);
    shareAppearsAt(mount);

    ASSERT_EQ(StartupOutcome::LoginShown, Main());
    EXPECT_TRUE(testMessages().records().empty());
    // The old connection of the drive is dropped as well as a new one made, since the drive may
    // still be held by a share that no longer answers.
    EXPECT_EQ(QStringList{mount}, drives.cancelled);
    ASSERT_EQ(1u, drives.connects.size());
    EXPECT_EQ(QStringLiteral("//server/equip"), drives.connects[0].networkPath);
    EXPECT_EQ(QString(), drives.connects[0].password);
    EXPECT_EQ(mount, drives.connects[0].drive);
    EXPECT_FALSE(drives.connects[0].retry);
    EXPECT_EQ(mount + QStringLiteral("/DBS/dbMain.mdb"), g_sDBFile);
    EXPECT_EQ(mount + QStringLiteral("/DBS"), setting(kTitle, QStringLiteral("Config"), QStringLiteral("DB경로")));
}

TEST_F(MissingFolderTest, ClientRemapOnAnotherDriveMovesBothSettings)
{
    storeNetwork(QStringLiteral("//server/equip"), mountOf(QStringLiteral("server")));
    const QString other = mountOf(QStringLiteral("other"));
    shareAppearsAt(other);

    ASSERT_EQ(StartupOutcome::LoginShown, Main());
    // The drive that the connection reports is the one that counts, not the one that was asked
    // for: a stored folder mnt/server/DBS becomes mnt/other/DBS, and the stored drive moves with
    // it.
    EXPECT_EQ(other + QStringLiteral("/DBS"), setting(kTitle, QStringLiteral("Config"), QStringLiteral("DB경로")));
    EXPECT_EQ(other, setting(kTitle, QStringLiteral("환경설정"), QStringLiteral("네트웍드라이브")));
    EXPECT_EQ(other + QStringLiteral("/DBS/dbMain.mdb"), g_sDBFile);
}

TEST_F(MissingFolderTest, ClientRemapFailureShowsItsMessageThenTheQuestion)
{
    // connectAnswer stays empty, so the fake reports a failure with its own message and returns no
    // drive.
    storeNetwork(QStringLiteral("//server/equip"), mountOf(QStringLiteral("server")));
    testMessages().answer(vbNo);

    EXPECT_EQ(StartupOutcome::EndAtOnce, Main());
    ASSERT_EQ(2, testMessages().boxTexts().size());
    EXPECT_EQ(mountOf(QStringLiteral("server")) + QStringLiteral("드라이브 연결이 실패되었습니다."),
              testMessages().boxTexts().at(0));
    expectQuestion();
    EXPECT_EQ(1u, drives.connects.size()) << "one attempt, no retry";
}

TEST_F(MissingFolderTest, ClientWithoutStoredNetworkAsksAtOnce)
{
    SaveSetting(kTitle, QStringLiteral("환경설정"), QStringLiteral("CSType"), QStringLiteral("1"));
    // The drive is the one value left out, which shows that a path alone is not enough to try a
    // connection.
    SaveSetting(kTitle, QStringLiteral("환경설정"), QStringLiteral("네트웍경로"), QStringLiteral("//server/equip"));
    testMessages().answer(vbNo);

    EXPECT_EQ(StartupOutcome::EndAtOnce, Main());
    EXPECT_TRUE(drives.connects.empty());
    EXPECT_EQ(1, testMessages().boxTexts().size());
}

TEST_F(StartupTest, DriveOfFolderTakesTheLetterOrTheMountPoint)
{
    // With a drive letter the letter and its colon are the drive. Without one the last part of the
    // path is cut off, so /mnt/server/DBS gives /mnt/server, and DbFolderOnDrive() puts the DBS
    // back.
    EXPECT_EQ(QStringLiteral("Z:"), DriveOfFolder(QStringLiteral("Z:\\DBS")));
    EXPECT_EQ(QStringLiteral("/mnt/server"), DriveOfFolder(QStringLiteral("/mnt/server/DBS")));
    EXPECT_EQ(QStringLiteral("/mnt/server/DBS"), DbFolderOnDrive(QStringLiteral("/mnt/server")));
}

// Shut-down services.
class CountingFpPreview : public cFpPreview {
public:
    // The counter belongs to the test and is held by reference, as it has to be read after this
    // object is gone.
    explicit CountingFpPreview(int& released) : m_released(released) {}
    ~CountingFpPreview() override { ++m_released; }

private:
    int& m_released;
};

TEST_F(StartupTest, DestroyAppClosesTheDatabaseAndReleasesThePrintObjectOnce)
{
    int released = 0;
    // Set before Main(), which makes the print object through it. The counter it refers to is
    // local, so the last line of the test takes the factory out.
    setFpPreviewFactory([&] { return std::make_unique<CountingFpPreview>(released); });
    markEnvironmentChecked();
    MakeDatabase(dbsFile());
    ASSERT_EQ(StartupOutcome::LoginShown, Main());

    DestroyApp();
    EXPECT_FALSE(DBIsConnected());
    EXPECT_EQ(1, released);
    EXPECT_FALSE(g_objFpPreview);
    // A second call finds nothing left to close or release and must stay silent, so shut-down may
    // be reached by more than one way.
    DestroyApp();
    EXPECT_EQ(1, released);
    EXPECT_TRUE(testMessages().records().empty());
    setFpPreviewFactory({});
}

TEST_F(StartupTest, SaveDBPathSetsTheFolderAndTheSetting)
{
    // The folder need not exist: the path is stored as given, in the global and in the setting
    // alike.
    SaveDBPath(QStringLiteral("/srv/equip/DBS"));
    EXPECT_EQ(QStringLiteral("/srv/equip/DBS"), g_sDBPath);
    EXPECT_EQ(QStringLiteral("/srv/equip/DBS"), setting(kTitle, QStringLiteral("Config"), QStringLiteral("DB경로")));
}

TEST_F(StartupTest, UnloadAllFormsKeepsTheNamedWindowOnly)
{
    auto* main = new QWidget;
    main->setObjectName(QStringLiteral("frmMain"));
    auto* area = new QMdiArea(main);
    auto* child = new QWidget;
    child->setObjectName(QStringLiteral("FrmClient_Admin"));
    // A QPointer turns null when its object is deleted, which is how the test tells a window that
    // was unloaded from one that was only hidden.
    QPointer<QMdiSubWindow> sub = area->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    sub->show();
    // Has no delete-on-close attribute, so closing merely hides it; it can still be asked for its
    // visibility and is deleted by hand below.
    auto* shown = new QWidget;
    shown->setObjectName(QStringLiteral("FrmReport_1"));
    shown->show();
    auto* hidden = new QWidget;
    hidden->setObjectName(QStringLiteral("FrmHidden"));
    hidden->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> hiddenGuard = hidden;

    // Written in capitals on purpose, while the window is called "frmMain": the name to keep is
    // compared without regard to case.
    UnloadAllForms(QStringLiteral("FRMMAIN"));
    // A closed window with the delete-on-close attribute is deleted later, from the event loop. No
    // loop runs in the test, so the waiting deletions are carried out here before the pointers are
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(sub.isNull()) << "MDI children are closed";
    EXPECT_FALSE(shown->isVisible());
    EXPECT_TRUE(hiddenGuard.isNull()) << "hidden windows are unloaded too";
    delete shown;
    delete main;
}

TEST_F(StartupTest, UnloadAllFormsClosesToolWindowsButNotPopups)
{
    FrmProgress::instance().SetFormMode(QStringLiteral("frmMain"), 10);
    ASSERT_TRUE(FrmProgress::instance().isVisible());
    auto* tool = new QWidget(nullptr, Qt::Tool);
    tool->setObjectName(QStringLiteral("FrmFloatMsg"));
    tool->setAttribute(Qt::WA_DeleteOnClose);
    tool->show();
    QPointer<QWidget> toolGuard = tool;
    // Never shown, yet that alone would not spare it, as hidden windows are unloaded too. What
    // keeps it is its window type.
    auto* popup = new QWidget(nullptr, Qt::Popup);
    popup->setObjectName(QStringLiteral("menu"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> popupGuard = popup;

    UnloadAllForms(QStringLiteral("frmMain"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_FALSE(FrmProgress::instance().isVisible()) << "the progress window is a window of the program too";
    EXPECT_TRUE(toolGuard.isNull());
    EXPECT_FALSE(popupGuard.isNull()) << "menus and tips are no windows to unload";
    FrmProgress::Unload();
    // Goes through the guard, so if the popup had been deleted after all this would delete null,
    // which does nothing.
    delete popupGuard.data();
}

}  // namespace
