// The login window driven offscreen against a fresh database: the tries, the proposed ID and the hint,
// the kept password, the user lookup, and the faults of shared IDs and incomplete user rows.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "StartupFakes.h"
#include "core/AppState.h"
#include "core/Base64Text.h"
#include "core/PasswordRule.h"
#include "core/SettingsStore.h"
#include "db/modMDB_Func.h"
#include "ui/DialogService.h"
#include "shell/FrmLogin.h"
#include "shell/KeptPassword.h"
#include "shell/MainWindowLauncher.h"
#include "ui/cFpPreview.h"
#include "shell/frmIntroMsg.h"
#include "core/ProgramFolder.h"
#include "shell/modMain.h"
#include "support/Readiness.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

// Stands as ordinary text in the password box of a user without a password. The login has to treat
// it as an empty password and not as typed input.
const QString kHint = QStringLiteral("엔터를 치세요");
// One text for an unknown ID, a wrong password and an ambiguous user, so the message does not tell
// which of them was the case.
const QString kMismatch =
    QStringLiteral("유저명과 암호가 일치하지 않습니다.\r\n\r\n존재하지 않는 유저명이거나,\r\n"
                   "암호가 잘못 입력되었습니다.\r\n\r\n※최초 접속인 경우, 암호란을 비우고 엔터키를 치세요.");
const QString kLimit = QStringLiteral("암호입력 제한 횟수를 초과하여, 프로그램이 종료됩니다.");

QString config(const QString& key)
{
    return GetSetting(g_sAppTitle, QStringLiteral("Config"), key, QStringLiteral("<none>"));
}

void setConfig(const QString& key, const QString& value)
{
    SaveSetting(g_sAppTitle, QStringLiteral("Config"), key, value);
}

// Prepares what a program start would have ready before the login: a database, the preview object
// and the settings. Ending the process and opening the main window are replaced by counters, so a
// test can see which way the login went.
class LoginTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QString file = folder.filePath(QStringLiteral("DBS/dbMain.mdb"));
        MakeDatabase(file);
        ASSERT_TRUE(DBConnect(file, QString()));
        g_objFpPreview = std::make_unique<cFpPreview>();
        // Switches off the notice that would otherwise follow a login; tests about the notice set
        // it back to "0".
        setConfig(QStringLiteral("NoMsg"), QStringLiteral("1"));
        // The real handler would end the test program. Both handlers capture this fixture, so
        // TearDown must take them out again.
        setEndProcessHandler([this](int) { ++endedAtOnce; });
        setMainWindowLauncher([this] { ++mainWindowsOpened; });
    }
    void TearDown() override
    {
        // The window goes first, while the database and the preview object it may use still exist.
        m_window.reset();
        DBTerminate();
        g_objFpPreview.reset();
        setEndProcessHandler({});
        setMainWindowLauncher({});
    }

    /// Adds a user row; a null password or name is stored without a value.
    void addUser(const QVariant& code, const QString& loginId, const QVariant& storedPassword,
                 const QVariant& name = QStringLiteral("사용자"), const QVariant& office = 1)
    {
        ASSERT_EQ(1, DBExecute(QStringLiteral("INSERT INTO local_user (code, loginid, loginpwd, local_name, office_code) "
                                              "VALUES (?, ?, ?, ?, ?)"),
                               {code, loginId, storedPassword, name, office}));
    }
    /// A database made before login IDs were kept unique, whose users may share an ID.
    void allowSharedIds() { ASSERT_EQ(0, DBExecute(QStringLiteral("DROP INDEX local_user_loginid"))); }
    QVariant storedPasswordOf(qint64 code)
    {
        return DBGetValue(QStringLiteral("SELECT loginpwd FROM local_user WHERE code = ?"), {code});
    }

    // Stands for one program start. A second call builds the new window and then destroys the old
    // one, so a reference returned earlier must not be used after it. Events are processed at the
    // end so that the first focus has settled before a test types.
    FrmLogin& open()
    {
        m_window = std::make_unique<FrmLogin>();
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        EXPECT_TRUE(Readiness::active(m_window.get()));
        QCoreApplication::processEvents();
        return *m_window;
    }
    // Looks in the current window, so open() has to come first; after a second open() it finds the
    // box of the new window.
    QLineEdit* txtUser() { return m_window->findChild<QLineEdit*>(QStringLiteral("txtUser")); }
    QLineEdit* txtPass() { return m_window->findChild<QLineEdit*>(QStringLiteral("txtPass")); }
    /// A notice picture of the installation in the program folder.
    static void installNoticePicture()
    {
        const QString file = frmIntroMsg::PictureFile();
        // Saving an image does not create missing folders, so the folder is made first.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(file, "JPG"));
    }
    QCheckBox* chkSavePwd() { return m_window->findChild<QCheckBox*>(QStringLiteral("chkSavePwd")); }
    QPushButton* btnLogin() { return m_window->findChild<QPushButton*>(QStringLiteral("btnLogin")); }

    void typeId(const QString& id)
    {
        txtUser()->setFocus();
        QCoreApplication::processEvents();
        txtUser()->selectAll();
        QTest::keyClicks(txtUser(), id);
    }
    // Makes one login try with the given password. Selecting first makes the typed text replace
    // what a failed try left behind. The closing event round lets the focus return to its box
    // before the caller checks it.
    void tryPassword(const QString& password)
    {
        txtPass()->setFocus();
        QCoreApplication::processEvents();
        txtPass()->selectAll();
        // Typing an empty string sends no keys and would leave the old text standing, so an empty
        // password needs an explicit clear.
        if (password.isEmpty())
            txtPass()->clear();
        else
            QTest::keyClicks(txtPass(), password);
        QTest::keyClick(txtPass(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    TestProgramFolder folder;
    // Takes the place of the system keyring; tests read its contents directly or make it
    // unreachable.
    FakeSecretStore secrets;
    int endedAtOnce = 0;
    int mainWindowsOpened = 0;
    std::unique_ptr<FrmLogin> m_window;
};

// Follows a new installation through its first login: the user that MakeDatabase provides is
// proposed, and Enter alone is enough. On success the database stays open and the process is not
// ended, in contrast to the ways out tested further down.
TEST_F(LoginTest, FirstStartProposesAdminWithTheHintAndEnterLogsIn)
{
    FrmLogin& login = open();
    EXPECT_EQ(QStringLiteral("ADMIN"), txtUser()->text());
    EXPECT_EQ(kHint, txtPass()->text());
    EXPECT_EQ(QLineEdit::Normal, txtPass()->echoMode()) << "the hint is readable";
    EXPECT_TRUE(txtPass()->hasFocus());
    // The hint is selected as a whole, so the first typed letter replaces it and does not append
    // to it.
    EXPECT_EQ(kHint, txtPass()->selectedText());

    QTest::keyClick(txtPass(), Qt::Key_Return);

    EXPECT_TRUE(login.loginSucceeded());
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(QStringLiteral("ADMIN"), g_sLoginID);
    EXPECT_EQ(2, g_nUserCode);
    EXPECT_EQ(QStringLiteral("관리자"), g_sUserName);
    EXPECT_EQ(1, g_nOfficeCode);
    EXPECT_EQ(1, mainWindowsOpened);
    EXPECT_EQ(0, endedAtOnce);
    EXPECT_TRUE(DBIsConnected()) << "the main window takes the open database over";
    EXPECT_EQ(QStringLiteral("<none>"), config(QStringLiteral("RecentID"))) << "the ID was not edited";
    EXPECT_TRUE(testMessages().records().empty());
}

// Opens the window twice over the same file name, first with bytes that are no picture and then
// with a real JPEG. The background texture and the captions change together: with a picture the
// window's own labels are hidden, without one they stay.
TEST_F(LoginTest, BackgroundPictureIsTakenWhenItDecodesAndIgnoredWhenNot)
{
    QDir().mkpath(folder.filePath(QStringLiteral("Image")));
    const QString file = folder.filePath(QStringLiteral("Image/loginbg.jpg"));
    QFile broken(file);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    open();
    EXPECT_TRUE(m_window->palette().brush(QPalette::Window).texture().isNull()) << "an undecodable picture changes nothing";
    // Without a picture the window's own captions name the two boxes.
    auto* lblUser = m_window->findChild<QLabel*>(QStringLiteral("lblUser"));
    ASSERT_NE(nullptr, lblUser);
    EXPECT_FALSE(lblUser->isHidden());
    EXPECT_EQ(QStringLiteral("비밀번호"), m_window->findChild<QLabel*>(QStringLiteral("lblPass"))->text());

    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(file, "JPG"));
    open();
    EXPECT_FALSE(m_window->palette().brush(QPalette::Window).texture().isNull());
    EXPECT_TRUE(m_window->findChild<QLabel*>(QStringLiteral("lblUser"))->isHidden()) << "the picture carries its captions";
}

TEST_F(LoginTest, TypingIntoTheIdMasksAndEmptiesTheHint)
{
    open();
    txtUser()->setFocus();
    // End moves the cursor behind the text and drops any selection, so the letter is appended:
    // ADMIN becomes ADMINX. Changing the ID also ends the hint, because it applied to the proposed
    // user.
    QTest::keyClick(txtUser(), Qt::Key_End);
    QTest::keyClicks(txtUser(), QStringLiteral("x"));
    EXPECT_EQ(QStringLiteral("ADMINX"), txtUser()->text()) << "typed letters become capitals";
    EXPECT_EQ(QString(), txtPass()->text());
    EXPECT_EQ(QLineEdit::Password, txtPass()->echoMode());
}

TEST_F(LoginTest, EnterAndDownInTheIdMoveToTheCheckBoxUpToThePassword)
{
    open();
    txtUser()->setFocus();
    QCoreApplication::processEvents();
    // Enter in the ID box moves on and does not submit; the login tests press it in the password
    // box.
    QTest::keyClick(txtUser(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(chkSavePwd()->hasFocus());

    txtUser()->setFocus();
    QTest::keyClick(txtUser(), Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_TRUE(txtPass()->hasFocus());
    EXPECT_EQ(QStringLiteral("ADMIN"), txtUser()->text()) << "the keys type nothing";
}

// Walks through the limit of three. An empty ID is reported but not counted, two wrong passwords
// bring the count to 2, and the third shuts the program down: window closed, database
// disconnected, preview object released, process ended once.
TEST_F(LoginTest, TriesEmptyIdWrongTwiceThenTheThirdEndsTheProgram)
{
    addUser(3, QStringLiteral("KIM"), HashPassword(QStringLiteral("pw")));
    setConfig(QStringLiteral("RecentID"), QStringLiteral("KIM"));
    FrmLogin& login = open();
    EXPECT_EQ(QString(), txtPass()->text()) << "KIM has a password: no hint";

    txtUser()->clear();
    QTest::mouseClick(btnLogin(), Qt::LeftButton);
    EXPECT_EQ(QStringList{QStringLiteral("사용자 ID를 입력하세요.")}, testMessages().boxTexts());
    EXPECT_EQ(0, login.tryCount()) << "an empty ID is no try";
    QCoreApplication::processEvents();
    EXPECT_TRUE(txtUser()->hasFocus());

    QTest::keyClicks(txtUser(), QStringLiteral("KIM"));
    tryPassword(QStringLiteral("wrong"));
    tryPassword(QStringLiteral("wrong"));
    EXPECT_EQ(2, login.tryCount());
    EXPECT_EQ(kMismatch, testMessages().lastBox().text);
    // The wrong text stays in the box, with the focus there, ready to be overtyped.
    EXPECT_EQ(QStringLiteral("wrong"), txtPass()->text()) << "the box keeps its text";
    EXPECT_TRUE(txtPass()->hasFocus());
    EXPECT_TRUE(login.isVisible());

    tryPassword(QStringLiteral("wrong"));
    // The last message of the third try is the limit text and not the mismatch text again.
    EXPECT_EQ(kLimit, testMessages().lastBox().text);
    EXPECT_EQ(MsgIcon::Information, testMessages().lastBox().icon);
    EXPECT_FALSE(login.isVisible());
    EXPECT_FALSE(DBIsConnected()) << "DestroyApp ran";
    EXPECT_FALSE(g_objFpPreview);
    EXPECT_EQ(1, endedAtOnce);
    EXPECT_EQ(0, mainWindowsOpened);
}

// After a failed try the focus is back in a box whose text is selected: typing replaces it.
TEST_F(LoginTest, RetypingAfterAFailedTryReplacesTheText)
{
    addUser(3, QStringLiteral("KIM"), HashPassword(QStringLiteral("pw")));
    setConfig(QStringLiteral("RecentID"), QStringLiteral("KIM"));
    FrmLogin& login = open();
    ASSERT_TRUE(txtPass()->hasFocus());

    QTest::keyClicks(txtPass(), QStringLiteral("wrong"));
    QTest::keyClick(txtPass(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(kMismatch, testMessages().lastBox().text);
    EXPECT_TRUE(txtPass()->hasFocus());
    // The selection is what makes the next typing a replacement: without it "pw" would be added to
    // "wrong" and the second try would fail as well.
    EXPECT_EQ(QStringLiteral("wrong"), txtPass()->selectedText());

    QTest::keyClicks(txtPass(), QStringLiteral("pw"));
    EXPECT_EQ(QStringLiteral("pw"), txtPass()->text());
    QTest::keyClick(txtPass(), Qt::Key_Return);
    EXPECT_TRUE(login.loginSucceeded());

    // A blank ID: the message, then the blanks selected in the ID box.
    testMessages().clear();
    // A new window with its own count of tries; the earlier login reference is dead from here on.
    FrmLogin& again = open();
    txtUser()->setText(QStringLiteral("   "));
    QTest::keyClick(txtPass(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(QStringList{QStringLiteral("사용자 ID를 입력하세요.")}, testMessages().boxTexts());
    EXPECT_TRUE(txtUser()->hasFocus());
    QTest::keyClicks(txtUser(), QStringLiteral("KIM"));
    // Exactly KIM, without the three blanks in front: they were selected when the focus came back.
    EXPECT_EQ(QStringLiteral("KIM"), txtUser()->text());
    EXPECT_EQ(0, again.tryCount());
}

// The row holds "Kim" and the box "kim", and they still match. The setting then keeps the text as
// it was entered, not as the row spells it. In the first-start test the ID was left alone and
// nothing was written.
TEST_F(LoginTest, IdIsFoundWithoutRegardToCaseAndAnEditedIdIsRemembered)
{
    addUser(3, QStringLiteral("Kim"), HashPassword(QStringLiteral("pw")));
    open();
    txtUser()->setFocus();
    QCoreApplication::processEvents();
    txtUser()->setText(QStringLiteral("kim"));  // pasted: the letters keep their case
    tryPassword(QStringLiteral("pw"));

    EXPECT_TRUE(m_window->loginSucceeded());
    EXPECT_EQ(3, g_nUserCode);
    EXPECT_EQ(QStringLiteral("kim"), config(QStringLiteral("RecentID")));
}

// Escape is tried from the password box with No and from the ID box with Yes, so it works in both.
// Yes is the proposed answer, and it ends the program the same way the close box does.
TEST_F(LoginTest, EscapeAsksAndYesEndsTheProgram)
{
    FrmLogin& login = open();
    testMessages().answer(vbNo);
    QTest::keyClick(txtPass(), Qt::Key_Escape);
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(QStringLiteral("프로그램을 종료하시겠습니까?"), testMessages().lastBox().text);
    EXPECT_EQ(vbYes, testMessages().lastBox().defaultAnswer);

    testMessages().answer(vbYes);
    QTest::keyClick(txtUser(), Qt::Key_Escape);
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(1, endedAtOnce);
    EXPECT_FALSE(DBIsConnected());
}

TEST_F(LoginTest, CloseBoxRunsDestroyAppOnce)
{
    int released = 0;
    // Counts its own destruction. Releasing the preview object is part of the shutdown, so the
    // count shows how often that really took effect.
    struct Counting : cFpPreview {
        int& n;
        explicit Counting(int& count) : n(count) {}
        ~Counting() override { ++n; }
    };
    g_objFpPreview = std::make_unique<Counting>(released);
    FrmLogin& login = open();
    login.close();
    // The second close must find the shutdown done: one release and one end of the process. No
    // question is asked on this way, unlike Escape.
    login.close();
    EXPECT_EQ(1, released);
    EXPECT_EQ(1, endedAtOnce);
    EXPECT_TRUE(testMessages().records().empty());
}

// Two users share an ID (in a database made before IDs were kept unique): the password decides who
// logs in, and a password both share logs in no one.
TEST_F(LoginTest, SharedIdLoadsTheUserWhosePasswordVerified)
{
    allowSharedIds();
    addUser(3, QStringLiteral("KIM"), HashPassword(QStringLiteral("first")), QStringLiteral("김일"), 1);
    addUser(4, QStringLiteral("kim"), HashPassword(QStringLiteral("second")), QStringLiteral("김이"), 2);
    setConfig(QStringLiteral("RecentID"), QStringLiteral("KIM"));
    open();
    // Both rows match the ID, since case is ignored. Only user 4 has this password, so code, name
    // and business place must all come from that row and not from the first match.
    tryPassword(QStringLiteral("second"));

    ASSERT_TRUE(m_window->loginSucceeded());
    EXPECT_EQ(4, g_nUserCode);
    EXPECT_EQ(QStringLiteral("김이"), g_sUserName);
    EXPECT_EQ(2, g_nOfficeCode);
}

TEST_F(LoginTest, SharedIdWithTheSamePasswordIsRefused)
{
    allowSharedIds();
    addUser(3, QStringLiteral("KIM"), HashPassword(QStringLiteral("same")));
    // One row holds the password hashed, the other as plain text from older data. Both verify, so
    // the match is ambiguous and counts as a failed try.
    addUser(4, QStringLiteral("KIM"), QStringLiteral("same"));
    setConfig(QStringLiteral("RecentID"), QStringLiteral("KIM"));
    open();
    tryPassword(QStringLiteral("same"));

    EXPECT_FALSE(m_window->loginSucceeded());
    EXPECT_EQ(kMismatch, testMessages().lastBox().text);
    EXPECT_EQ(0, g_nUserCode);
}

// A password stored as plain text is accepted without regard to case: "Secret" is stored and
// "secret" is typed. After the login the row holds a hash, which must accept what the user typed.
TEST_F(LoginTest, LegacyPlainPasswordIsRewrittenHashedAfterTheLogin)
{
    addUser(3, QStringLiteral("LEE"), QStringLiteral("Secret"));
    setConfig(QStringLiteral("RecentID"), QStringLiteral("LEE"));
    open();
    tryPassword(QStringLiteral("secret"));

    ASSERT_TRUE(m_window->loginSucceeded());
    const QString stored = storedPasswordOf(3).toString();
    EXPECT_TRUE(IsPasswordHash(stored)) << stored.toStdString();
    EXPECT_TRUE(VerifyPassword(QStringLiteral("secret"), stored));
}

TEST_F(LoginTest, UserWithoutAStoredPasswordLogsInWithAnEmptyOne)
{
    addUser(3, QStringLiteral("PARK"), QVariant());
    setConfig(QStringLiteral("RecentID"), QStringLiteral("PARK"));
    open();
    // No stored value counts as no password, so this user gets the hint just as ADMIN does at the
    // first start.
    EXPECT_EQ(kHint, txtPass()->text());
    QTest::keyClick(txtPass(), Qt::Key_Return);
    EXPECT_TRUE(m_window->loginSucceeded());
    EXPECT_EQ(3, g_nUserCode);
}

TEST_F(LoginTest, UserRowWithoutAKeyIsAFailedLogin)
{
    // A key without a value cannot be stored in an autonumber column; a view stands for such a row.
    DBExecute(QStringLiteral("ALTER TABLE local_user RENAME TO local_user_rows"));
    // The view takes over the table's name, so the login reads it unchanged. Code 3 turns into
    // NULL while the other users keep their codes.
    DBExecute(QStringLiteral("CREATE VIEW local_user AS SELECT CASE WHEN code = 3 THEN NULL ELSE code END AS code, "
                             "loginid, loginpwd, local_name, office_code FROM local_user_rows"));
    // The password is empty, so the password check would pass; the missing key is the reason left
    // to refuse this user.
    DBExecute(QStringLiteral("INSERT INTO local_user_rows (code, loginid, loginpwd) VALUES (3, 'CHOI', '')"));
    setConfig(QStringLiteral("RecentID"), QStringLiteral("CHOI"));
    open();
    QTest::keyClick(txtPass(), Qt::Key_Return);

    EXPECT_FALSE(m_window->loginSucceeded());
    EXPECT_EQ(kMismatch, testMessages().lastBox().text);
}

// GetLoginUserInfo: incomplete rows never leave business place 0 behind.
struct UserInfoCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    QVariant localName;
    QVariant office;
    // Whether the row should raise a message. It is false in all the rows below: gaps in a user
    // row are filled silently.
    bool errorBox;
    QString expectedName;
    int expectedOffice;
};

class GetLoginUserInfoTest : public LoginTest, public testing::WithParamInterface<UserInfoCase> {};

TEST_P(GetLoginUserInfoTest, FillsTheLoginState)
{
    const UserInfoCase& c = GetParam();
    addUser(3, QStringLiteral("JUNG"), QString(), c.localName, c.office);
    // Written in small letters while the row holds JUNG, so the lookup must ignore case here too.
    g_sLoginID = QStringLiteral("jung");
    EXPECT_TRUE(GetLoginUserInfo());
    EXPECT_EQ(3, g_nUserCode);
    EXPECT_EQ(c.expectedName, g_sUserName);
    EXPECT_EQ(c.expectedOffice, g_nOfficeCode);
    EXPECT_EQ(c.errorBox, !testMessages().records().empty());
}

// Office 3 stays 3, while 0 and a missing value both become 1. A missing name becomes an empty
// text and leaves office 2 untouched.
INSTANTIATE_TEST_SUITE_P(Rows, GetLoginUserInfoTest,
                         testing::Values(UserInfoCase{"Complete", QStringLiteral("정"), 3, false, QStringLiteral("정"), 3},
                                         UserInfoCase{"OfficeZero", QStringLiteral("정"), 0, false, QStringLiteral("정"), 1},
                                         UserInfoCase{"OfficeNull", QStringLiteral("정"), QVariant(), false, QStringLiteral("정"),
                                                      1},
                                         UserInfoCase{"NameNull", QVariant(), 2, false, QString(), 2}),
                         [](const testing::TestParamInfo<UserInfoCase>& info) { return std::string(info.param.name); });

// An unknown ID is an ordinary answer and no error: false, user code 0, an empty name and business
// place 1, without a message.
TEST_F(LoginTest, GetLoginUserInfoOfAnUnknownIdGivesOfficeOne)
{
    g_sLoginID = QStringLiteral("NOBODY");
    EXPECT_FALSE(GetLoginUserInfo());
    EXPECT_EQ(0, g_nUserCode);
    EXPECT_EQ(QString(), g_sUserName);
    EXPECT_EQ(1, g_nOfficeCode);
    EXPECT_TRUE(testMessages().records().empty());
}

// A user table that cannot be read: the lookup's failure shows as the procedure's own error, and the
// login state keeps business place 1.
TEST_F(LoginTest, GetLoginUserInfoOfAnUnreadableTableShowsTheProcedureError)
{
    DBExecute(QStringLiteral("ALTER TABLE local_user RENAME TO local_user_gone"));
    g_sLoginID = QStringLiteral("ADMIN");
    EXPECT_FALSE(GetLoginUserInfo());
    ASSERT_EQ(1, testMessages().boxTexts().size());
    // Only the error number at the start and the procedure name at the end are fixed; the
    // description between them is left open.
    EXPECT_TRUE(testMessages().lastBox().text.startsWith(QStringLiteral("Error 3011 (")));
    EXPECT_TRUE(testMessages().lastBox().text.endsWith(QStringLiteral(") in procedure GetLoginUserInfo of Module modMain")));
    EXPECT_EQ(1, g_nOfficeCode);
}

// The notice is the installation's own picture: while "NoMsg" is "0" it shows after the login where the
// picture is in the program folder, and its check box switches it off; a new installation, which has no
// picture, goes straight to the main window.
TEST_F(LoginTest, NoticeShowsWhileNoMsgIsZeroAndItsCheckBoxSwitchesItOff)
{
    for (const bool picture : {true, false}) {
        SCOPED_TRACE(picture ? "picture" : "no picture");
        // Set again in each round, because ticking the box in the first round leaves "1" behind.
        setConfig(QStringLiteral("NoMsg"), QStringLiteral("0"));
        if (picture)
            installNoticePicture();
        else
            QFile::remove(frmIntroMsg::PictureFile());
        mainWindowsOpened = 0;
        open();
        bool noticeShown = false;
        // The driver runs only if a dialog opens, so noticeShown tells whether the notice appeared
        // at all. It captures variables of this round by reference.
        DialogService::pushDriver([&](QDialog& dialog) {
            noticeShown = true;
            EXPECT_EQ(QStringLiteral("안내 메시지"), dialog.windowTitle());
            dialog.findChild<QCheckBox*>(QStringLiteral("chkNoMsg"))->click();
        });
        QTest::keyClick(txtPass(), Qt::Key_Return);

        EXPECT_EQ(picture, noticeShown);
        EXPECT_EQ(picture ? QStringLiteral("1") : QStringLiteral("0"), config(QStringLiteral("NoMsg")));
        EXPECT_EQ(1, mainWindowsOpened) << "the main window opens after the notice";
        // In the round without a picture nobody takes the driver. Left in place, it would act on a
        // later dialog with references to variables that no longer exist.
        DialogService::clearDrivers();
    }
}

// The notice is opened directly, without a login. Closing it by key must leave "NoMsg" at "0", so
// it comes back next time; only its check box changes the setting.
TEST_F(LoginTest, NoticeClosesOnEscapeWithoutSwitchingItselfOff)
{
    setConfig(QStringLiteral("NoMsg"), QStringLiteral("0"));
    frmIntroMsg notice;
    notice.show();
    QApplication::setActiveWindow(&notice);
    ASSERT_TRUE(Readiness::active(&notice));
    EXPECT_TRUE(notice.findChild<QPushButton*>(QStringLiteral("btnClose"))->hasFocus());
    QTest::keyClick(&notice, Qt::Key_Escape);
    EXPECT_FALSE(notice.isVisible());
    EXPECT_EQ(QStringLiteral("0"), config(QStringLiteral("NoMsg")));
}

// A picture that cannot be read leaves no empty white box: a plain text says so and names the file;
// over a picture that reads no such text stands.
TEST_F(LoginTest, NoticeWithAnUnreadablePictureSaysSoInPlainText)
{
    // The broken file comes first and the good picture then overwrites it. The label is looked up
    // right after construction, because it exists only in the unreadable case.
    for (const bool readable : {false, true}) {
        SCOPED_TRACE(readable ? "readable" : "unreadable");
        const QString file = frmIntroMsg::PictureFile();
        if (readable) {
            installNoticePicture();
        } else {
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile broken(file);
            ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
            broken.write("no picture");
        }
        frmIntroMsg notice;
        auto* text = notice.findChild<QLabel*>(QStringLiteral("lblNotice"));
        if (readable) {
            EXPECT_EQ(nullptr, text);
            continue;
        }
        ASSERT_NE(nullptr, text);
        EXPECT_TRUE(text->text().startsWith(QStringLiteral("안내 그림 파일을 읽을 수 없습니다.")));
        EXPECT_TRUE(text->text().endsWith(QDir::toNativeSeparators(file)));
        // A child label is not visible until its window is, so the notice has to be shown before
        // this check.
        notice.show();
        EXPECT_TRUE(text->isVisible());
    }
}

// The kept password.
class KeptPasswordTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        addUser(3, QStringLiteral("KIM"), HashPassword(QStringLiteral("pw")));
        setConfig(QStringLiteral("RecentID"), QStringLiteral("KIM"));
    }
};

TEST_F(KeptPasswordTest, TickedLoginKeepsThePasswordProtectedAndTheNextStartFillsIt)
{
    open();
    chkSavePwd()->click();
    EXPECT_EQ(QStringLiteral("1"), config(QStringLiteral("SavePWD")));
    tryPassword(QStringLiteral("pw"));
    ASSERT_TRUE(m_window->loginSucceeded());

    // The settings hold just a marker that says where to look; the password itself lies in the
    // secret store.
    EXPECT_EQ(QString::fromLatin1(KeptPassword::kKeyringMarker), config(QStringLiteral("passwd")));
    EXPECT_EQ(QStringLiteral("pw"), secrets.secrets[QStringLiteral("passwd")]);

    open();
    EXPECT_TRUE(chkSavePwd()->isChecked());
    EXPECT_EQ(QStringLiteral("pw"), txtPass()->text());
    EXPECT_EQ(QLineEdit::Password, txtPass()->echoMode());
}

// Coming back to the window gives the box the focus again, but that must not be treated as a fresh
// entry: the typed text stays unselected and still counts as changed, or the login would not store
// it.
TEST_F(KeptPasswordTest, SwitchingToAnotherWindowAndBackKeepsTheTypedPasswordChanged)
{
    setConfig(QStringLiteral("SavePWD"), QStringLiteral("1"));
    open();
    txtPass()->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClicks(txtPass(), QStringLiteral("pw"));
    // The window is deactivated and activated again while the focus stays in the password box.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // The two focus events are sent straight to the box with the reason a window switch gives, so
    // no second window is needed.
    QApplication::sendEvent(txtPass(), &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(txtPass(), &in);
    QCoreApplication::processEvents();
    EXPECT_FALSE(txtPass()->hasSelectedText()) << "coming back selects nothing";

    QTest::keyClick(txtPass(), Qt::Key_Return);
    ASSERT_TRUE(m_window->loginSucceeded());
    EXPECT_EQ(QString::fromLatin1(KeptPassword::kKeyringMarker), config(QStringLiteral("passwd")));
    EXPECT_EQ(QStringLiteral("pw"), secrets.secrets[QStringLiteral("passwd")]);
}

TEST_F(KeptPasswordTest, UntickingForgetsThePasswordAtOnce)
{
    KeptPassword::write(QStringLiteral("pw"));
    setConfig(QStringLiteral("SavePWD"), QStringLiteral("1"));
    open();
    // No login follows: the click alone empties the setting and removes the secret. The setting is
    // then written empty, which config() tells apart from never written.
    chkSavePwd()->click();
    EXPECT_EQ(QStringLiteral("0"), config(QStringLiteral("SavePWD")));
    EXPECT_EQ(QString(), config(QStringLiteral("passwd")));
    EXPECT_TRUE(secrets.secrets.empty());
}

// The conversion happens when the window opens, before any login: the box is filled from the old
// value, and the setting already holds the marker.
TEST_F(KeptPasswordTest, OlderBase64ValueIsReadOnceAndRewrittenProtected)
{
    setConfig(QStringLiteral("SavePWD"), QStringLiteral("1"));
    setConfig(QStringLiteral("passwd"), EncodeStr(QStringLiteral("pw")));
    open();
    EXPECT_EQ(QStringLiteral("pw"), txtPass()->text());
    EXPECT_EQ(QString::fromLatin1(KeptPassword::kKeyringMarker), config(QStringLiteral("passwd")));
    EXPECT_EQ(QStringLiteral("pw"), secrets.secrets[QStringLiteral("passwd")]);
}

// When the keyring cannot be reached, the old value is still used for this start but is cleared
// from the settings. A successful login with the tick set must not write it back either.
TEST_F(KeptPasswordTest, WithoutAKeyringNothingIsKept)
{
    secrets.reachable = false;
    setConfig(QStringLiteral("SavePWD"), QStringLiteral("1"));
    setConfig(QStringLiteral("passwd"), EncodeStr(QStringLiteral("pw")));
    open();
    EXPECT_EQ(QStringLiteral("pw"), txtPass()->text()) << "the older value is still read this once";
    EXPECT_EQ(QString(), config(QStringLiteral("passwd"))) << "never written back in Base64";

    txtPass()->setFocus();
    tryPassword(QStringLiteral("pw"));
    EXPECT_EQ(QString(), config(QStringLiteral("passwd")));
}

// A value that cannot be decoded costs the user one message and leaves an empty box, so the
// password can still be typed.
TEST_F(KeptPasswordTest, UnreadableValueShowsTheDecodeErrorAndLeavesTheBoxEmpty)
{
    setConfig(QStringLiteral("SavePWD"), QStringLiteral("1"));
    setConfig(QStringLiteral("passwd"), QStringLiteral("not base64"));
    open();
    EXPECT_EQ(QString(), txtPass()->text());
    ASSERT_EQ(1, testMessages().boxTexts().size());
    EXPECT_TRUE(testMessages().boxTexts().front().contains(QStringLiteral("in procedure DecodeStr")));
}

// The hint is text in the password box, so ticking must not store it as if it were a password: the
// setting becomes empty and the secret store gets no entry.
TEST_F(LoginTest, TickingWhileTheHintShowsKeepsAnEmptyPassword)
{
    open();
    ASSERT_EQ(kHint, txtPass()->text());
    chkSavePwd()->click();
    EXPECT_EQ(QStringLiteral("1"), config(QStringLiteral("SavePWD")));
    EXPECT_EQ(QString(), config(QStringLiteral("passwd")));
    EXPECT_TRUE(secrets.secrets.empty());
}

}  // namespace
