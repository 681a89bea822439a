/*
 * Checks how a network share gets a drive letter, from the choice of letter and the retry in
 * ConnectNetDrive down to the command line, mount folder and kept settings of CifsDriveMapper.
 * NetDriveTest works on a fake mapper whose calls and mappings are compared, while CifsMapperTest
 * builds the cifs mapper on a temporary folder, with a set of paths standing for what is mounted.
 * Commands go to a launcher object that has to exist before the mapper call that starts them.
 * Failures are followed outward as well: the mount program's output becomes a reason, and the
 * reason becomes the second line of a message box. The last test runs the installed mount.cifs and
 * skips itself where the outcome would depend on something else.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "shell/NetDrive.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"
#include "tools/CifsDriveMapper.h"
#include "tools/FakeNetwork.h"
#include "tools/RecordingLauncher.h"
#include "tools/modNTDrv.h"

namespace {

// With the escapes resolved this is two backslashes, the server, one backslash and the share. The
// Hangul in the name carries non-ASCII text through the command line and the settings too.
const QString kShare = QStringLiteral("\\\\SRV\\소담셈II");
const QString kOther = QStringLiteral("\\\\OLD\\share");

// Shared set-up for the mapping tests. GoogleTest builds a new fixture object for each test, so
// mappings and recorded calls don't pass from one test to the next, but they do stay within a test
// that loops over a table.
class NetDriveTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The title serves twice: message boxes show it, and the kept mappings are stored under it
        // as the application name. It has to be set before either is compared.
        g_sAppTitle = QStringLiteral("장비자재관리");
        // The fake maps a path only if it is listed here. The path \\NONE\x used further down is
        // not listed, which is what makes its mapping fail.
        drives.reachable = {kShare, kOther};
    }
    TestProgramFolder folder;
    FakeDriveMapper drives;
};

// Compares the letter returned, the exact order of mapper calls and the message for each row. With
// retry, a failed add is followed by a cancel of the same letter and one more add; without it
// there is a single add. For example, H: taken with retry gives add H:, cancel H:, add H: and the
// result H:, while the same row without retry stops after the first add and returns an empty text.
TEST_F(NetDriveTest, ConnectChoosesTheDriveAndRetries)
{
    // The drive asked for may be a longer path or in lower case: H:\DBS is cut to H: and k:
    // becomes K:. An empty one leaves the choice to the function, which looks upward from H:, so
    // with H: and I: in use it takes J:.
    const struct {
        const char* name;
        QStringList inUse;  // drives already mapped to kOther
        QString drive;      // the drive asked for
        bool retry;
        QString remote;
        QString result;
        // The adds and cancels the fake should see, in order. An add that failed is listed as
        // well, so the retry shows up as a second add.
        QStringList calls;
        QString message;  // the failure message, if any
    } cases[] = {
        {"folder's drive",
         {},
         QStringLiteral("H:\\DBS"),
         false,
         kShare,
         QStringLiteral("H:"),
         {QStringLiteral("add H: ") + kShare},
         {}},
        {"lower case", {}, QStringLiteral("k:"), false, kShare, QStringLiteral("K:"), {QStringLiteral("add K: ") + kShare}, {}},
        {"first free",
         {QStringLiteral("H:"), QStringLiteral("I:")},
         {},
         true,
         kShare,
         QStringLiteral("J:"),
         {QStringLiteral("add J: ") + kShare},
         {}},
        {"taken, retry",
         {QStringLiteral("H:")},
         QStringLiteral("H:"),
         true,
         kShare,
         QStringLiteral("H:"),
         {QStringLiteral("add H: ") + kShare, QStringLiteral("cancel H:"), QStringLiteral("add H: ") + kShare},
         {}},
        {"taken, no retry",
         {QStringLiteral("H:")},
         QStringLiteral("H:"),
         false,
         kShare,
         {},
         {QStringLiteral("add H: ") + kShare},
         QStringLiteral("H:드라이브 연결이 실패되었습니다.")},
        {"wrong path",
         {},
         {},
         true,
         QStringLiteral("\\\\NONE\\x"),
         {},
         {QStringLiteral("add H: \\\\NONE\\x"), QStringLiteral("cancel H:"), QStringLiteral("add H: \\\\NONE\\x")},
         QStringLiteral("H:드라이브 연결이 실패되었습니다.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One fixture serves the whole table, so what the previous row mapped, called or displayed
        // is emptied first. Otherwise a letter mapped by one row would be in use for the next one.
        drives.mapped.clear();
        drives.calls.clear();
        testMessages().clear();
        for (const QString& d : c.inUse)
            drives.mapped.insert(d, kOther);
        EXPECT_EQ(c.result, modNTDrv::ConnectNetDrive(drives, c.remote, QString(), c.drive, c.retry));
        EXPECT_EQ(c.calls, drives.calls);
        // An empty message marks a row that should succeed: no box was shown, and the returned
        // letter now leads to the share that was asked for.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(testMessages().boxTexts().isEmpty());
            EXPECT_EQ(c.remote, drives.mapped.value(c.result));
        } else {
            EXPECT_EQ(QStringList{c.message}, testMessages().boxTexts());
            EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
            EXPECT_EQ(QStringLiteral("장비자재관리"), testMessages().lastBox().title);
            // Without a retry there is no cancel, so the letter still leads to the share it had
            // before. The row with the wrong path has no letter in use and skips this check.
            if (!c.inUse.isEmpty()) {
                EXPECT_EQ(kOther, drives.mapped.value(c.inUse.constFirst())) << "nothing changes";
            }
        }
    }
}

// Takes all 19 letters from H: to Z:, so the search for a free one comes back empty. No add is
// tried even though retry is on, and the message starts without a drive because there is no letter
// to name.
TEST_F(NetDriveTest, NoFreeDriveMapsNothing)
{
    for (char l = 'H'; l <= 'Z'; ++l)
        drives.mapped.insert(QLatin1Char(l) + QStringLiteral(":"), kOther);
    EXPECT_EQ(QString(), modNTDrv::ConnectNetDrive(drives, kShare, QString(), QString(), true));
    EXPECT_TRUE(drives.calls.isEmpty());
    EXPECT_EQ(QStringList{QStringLiteral("드라이브 연결이 실패되었습니다.")}, testMessages().boxTexts());
}

// Goes through the shell's free functions, which hand the work to the service installed with
// setNetDrive. Folder and letter convert both ways, H: to /drives/H/DBS and back. The second
// cancel of J: returns false because the first one already removed the mapping.
TEST_F(NetDriveTest, ShellServiceReachesTheDrivesFolders)
{
    MappedNetDrive service(drives);
    // The service is a local object and only its address is installed, so the former service has
    // to be put back before the function ends. Otherwise later calls would reach an object that no
    // longer exists.
    NetDrive* previous = setNetDrive(&service);
    EXPECT_EQ(QStringLiteral("/drives/H/DBS"), DbFolderOnDrive(QStringLiteral("H:")));
    EXPECT_EQ(QStringLiteral("H:"), DriveOfFolder(QStringLiteral("/drives/H/DBS")));
    EXPECT_EQ(QStringLiteral("J:"), ConnectNetDrive(kShare, QString(), QStringLiteral("J:"), false));
    EXPECT_TRUE(CancelNetConnection(QStringLiteral("J:")));
    EXPECT_FALSE(CancelNetConnection(QStringLiteral("J:")));
    setNetDrive(previous);
}

// The cifs mapper: the commands it starts, the mount folder it checks and the mappings it keeps.
class CifsMapperTest : public NetDriveTest {
protected:
    // The folder with one subfolder per letter below it, so H: is mounted at drives/H inside the
    // temporary folder.
    QString root() const { return folder.filePath(QStringLiteral("drives")); }
    // The 7 is the time limit that reappears among the arguments of the timeout command. The
    // callback answers whether a folder is mounted from the set below instead of asking the
    // system; it captures the fixture, so a mapper must not outlive it.
    CifsDriveMapper mapper()
    {
        return CifsDriveMapper(root(), 7, [this](const QString& f) { return mounts.contains(f); });
    }
    // Full paths of the folders regarded as mounted, such as the root followed by /K. Adding or
    // removing a path here is how a test plays a mount or an unmount.
    QSet<QString> mounts;
};

// The recorded command mounts nothing and the set of mounts stays empty, so addConnection returns
// false and keeps no setting. The folder for the letter is created all the same, since a mount
// needs an existing folder to go on.
TEST_F(CifsMapperTest, MountCommandKeepsLocksAndAFailedMountIsNotKept)
{
    // It is not handed to the mapper, which starts commands through whichever launcher is
    // installed, so it must be created before addConnection is called.
    RecordingLauncher launcher;
    CifsDriveMapper m = mapper();
    const QString h = root() + QStringLiteral("/H");
    EXPECT_FALSE(m.addConnection(QStringLiteral("H:"), kShare, QString())) << "the mount did not happen";
    ASSERT_EQ(1u, launcher.calls.size());
    const auto& call = launcher.calls.front();
    EXPECT_EQ(QStringLiteral("timeout"), call.program);
    // The arguments are checked by position. Numbers 0 to 2 belong to timeout, with the limit in
    // seconds at 2. Then come mount.cifs at 3, the share with forward slashes at 4, the mount
    // folder at 5, -o at 6 and the options as one text at 7. A further argument for timeout would
    // shift all the positions used in these tests.
    EXPECT_EQ(QStringLiteral("7"), call.arguments.at(2));
    EXPECT_EQ((QStringList{QStringLiteral("/sbin/mount.cifs"), QStringLiteral("//SRV/소담셈II"), h, QStringLiteral("-o")}),
              call.arguments.mid(3, 4));
    // After the split, contains() compares whole options and does not match a part of a longer
    // one.
    const QStringList options = call.arguments.at(7).split(QLatin1Char(','));
    // Neither a password nor a credentials file setting is given here, and that is when the mount
    // is made as guest.
    EXPECT_TRUE(options.contains(QStringLiteral("guest")));
    EXPECT_FALSE(options.contains(QStringLiteral("nobrl"))) << "byte-range locks are kept";
    EXPECT_TRUE(QDir(h).exists());
    EXPECT_EQ(QString(), GetSetting(g_sAppTitle, CifsDriveMapper::keptSection(), QStringLiteral("H:")));
}

// Takes one drive through its life: mount, refused second mount, unmount that fails, unmount that
// works, and a cancel with nothing left to cancel. The launcher changes the set of mounts as the
// commands would, so the mapper's check of the mount folder sees the outcome.
TEST_F(CifsMapperTest, KeepsAMappingMadeAndForgetsItWhenCancelled)
{
    // Plays mount.cifs and umount on the fixture's set of mounts. It installs itself when
    // constructed and puts the former launcher back when destroyed, and it holds the set by
    // reference, so it must go before the fixture does.
    class MountingLauncher final : public ProcessLauncher {
    public:
        explicit MountingLauncher(QSet<QString>& mounts) : m(mounts) { prev = setProcessLauncher(this); }
        ~MountingLauncher() override { setProcessLauncher(prev); }
        bool startAndWait(const QString&, const QStringList& a, const QString&, WindowMode) override
        {
            // Drops the three arguments of timeout, so the text kept is the inner command alone,
            // for instance /bin/umount followed by the folder.
            commands << a.mid(3).join(QLatin1Char(' '));
            // A mount names its folder at position 5, after the program and the share; an unmount
            // names it at 4, straight after the program. When busy is set, the unmount leaves the
            // set as it was.
            if (a.at(3).endsWith(QLatin1String("mount.cifs")))
                m.insert(a.at(5));
            else if (!busy)
                m.remove(a.at(4));
            // The answer is true even for an unmount that did nothing, so cancelConnection can
            // learn of the failure only from the folder still being mounted.
            return true;
        }
        QSet<QString>& m;
        ProcessLauncher* prev;
        QStringList commands;
        bool busy = false;
    } launcher(mounts);
    CifsDriveMapper m = mapper();
    const QString h = root() + QStringLiteral("/H");
    EXPECT_TRUE(m.addConnection(QStringLiteral("H:"), kShare, QString()));
    EXPECT_TRUE(m.driveInUse(QStringLiteral("H:")));
    EXPECT_FALSE(m.driveInUse(QStringLiteral("I:")));
    // The setting is named after the letter and holds the share as it was given, with backslashes,
    // not the form with forward slashes that goes on the command line.
    EXPECT_EQ(kShare, GetSetting(g_sAppTitle, CifsDriveMapper::keptSection(), QStringLiteral("H:")));
    EXPECT_FALSE(m.addConnection(QStringLiteral("H:"), kOther, QString())) << "a drive in use is not mounted over";

    launcher.busy = true;  // open files: the unmount fails and is not forced
    EXPECT_FALSE(m.cancelConnection(QStringLiteral("H:")));
    // The whole inner command is compared, so an added option such as -f or -l would make this
    // fail.
    EXPECT_EQ(QStringLiteral("/bin/umount ") + h, launcher.commands.last());
    launcher.busy = false;
    EXPECT_TRUE(m.cancelConnection(QStringLiteral("H:")));
    // Once the unmount has taken effect the kept entry is gone, so the next start has nothing to
    // mount again for this letter.
    EXPECT_EQ(QString(), GetSetting(g_sAppTitle, CifsDriveMapper::keptSection(), QStringLiteral("H:")));
    EXPECT_FALSE(m.cancelConnection(QStringLiteral("H:"))) << "nothing to cancel";
}

// Other users of a computer can usually read the arguments of a running process, so the command
// carries just the path of a file holding the password. What the file contains is checked further
// down, with a launcher that reads it during the call.
TEST_F(CifsMapperTest, PasswordTravelsInAFileNeverOnTheCommandLine)
{
    RecordingLauncher launcher;
    CifsDriveMapper m = mapper();
    m.addConnection(QStringLiteral("H:"), kShare, QStringLiteral("s3cret"));
    ASSERT_EQ(1u, launcher.calls.size());
    EXPECT_FALSE(launcher.calls.front().arguments.join(QLatin1Char(' ')).contains(QLatin1String("s3cret")));
    EXPECT_TRUE(launcher.calls.front().arguments.at(7).contains(QLatin1String("credentials=")));
}

// Refusal has to come before a command is started, so the launcher must stay empty. A path needs
// exactly a server and a share, separated by backslashes: a missing share, a third part or forward
// slashes are refused. So are a leading dash, which could be read as an option, and a comma, which
// could add one. The drive must be a letter with a colon because it names the folder below the
// root, which rules out 1: and /tmp.
TEST_F(CifsMapperTest, RefusesPathsAndDrivesThatAreNoShareOrLabel)
{
    RecordingLauncher launcher;
    CifsDriveMapper m = mapper();
    const struct {
        const char* drive;
        const char* path;
    } cases[] = {
        {"H:", "\\\\SRV"},          {"H:", "\\\\SRV\\a\\b"},   {"H:", "//SRV/a"},      {"H:", "\\\\-oopt\\a"},
        {"H:", "\\\\SRV\\a,guest"}, {"H:", "\\\\SRV\\a/../b"}, {"/tmp", "\\\\SRV\\a"}, {"1:", "\\\\SRV\\a"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(m.addConnection(QString::fromUtf8(c.drive), QString::fromUtf8(c.path), QString())) << c.path;
    EXPECT_TRUE(launcher.calls.empty());
}

// The first folder below the root must be exactly one letter. K/DBS gives K:, while KK/DBS gives
// an empty text although it starts with the same letter, and so does a folder outside the root.
TEST_F(CifsMapperTest, DriveOfAFolderBelowTheDrivesFolder)
{
    CifsDriveMapper m = mapper();
    EXPECT_EQ(root() + QStringLiteral("/K"), m.folderOfDrive(QStringLiteral("K:")));
    EXPECT_EQ(QStringLiteral("K:"), m.driveOfFolder(root() + QStringLiteral("/K/DBS")));
    EXPECT_EQ(QString(), m.driveOfFolder(root() + QStringLiteral("/KK/DBS")));
    EXPECT_EQ(QString(), m.driveOfFolder(QStringLiteral("/mnt/server/DBS")));
}

}  // namespace

// The mappings kept from earlier runs come back at start-up: a drive already in use is left alone, one
// that cannot be mounted now stays kept for the next start, and nothing but a share is ever mounted.
TEST_F(CifsMapperTest, KeptMappingsAreMadeAgainAtStartUp)
{
    RecordingLauncher launcher;
    CifsDriveMapper m = mapper();
    // The three entries take different ways: H: is free, I: counts as mounted through the set
    // below, and J: holds a text that is no share. That leaves H: as the one command expected.
    SaveSetting(g_sAppTitle, CifsDriveMapper::keptSection(), QStringLiteral("H:"), kShare);
    SaveSetting(g_sAppTitle, CifsDriveMapper::keptSection(), QStringLiteral("I:"), kOther);
    SaveSetting(g_sAppTitle, CifsDriveMapper::keptSection(), QStringLiteral("J:"), QStringLiteral("-o nobrl"));
    mounts.insert(root() + QStringLiteral("/I"));

    // The count covers mappings made by this call. I: was mounted beforehand and is not in it.
    EXPECT_EQ(0, m.restoreKept()) << "the recording launcher mounts nothing";
    ASSERT_EQ(1u, launcher.calls.size());
    EXPECT_EQ(root() + QStringLiteral("/H"), launcher.calls.front().arguments.at(5));
    // A kept entry outlives a failed mount at start-up, whereas a connection that fails the first
    // time leaves no entry at all.
    EXPECT_EQ(kShare, GetSetting(g_sAppTitle, CifsDriveMapper::keptSection(), QStringLiteral("H:")));
    EXPECT_EQ(kOther, GetSetting(g_sAppTitle, CifsDriveMapper::keptSection(), QStringLiteral("I:")));
}

namespace {

/// Runs nothing: records each command, reads the credentials file the mount would be given while it
/// exists, and answers with the exit code and words of a failed mount.
class FailingMountLauncher final : public ProcessLauncher {
public:
    // Remembers the launcher it replaces and gives it back in the destructor. Launchers that
    // overlap must therefore end in the reverse order of their creation.
    FailingMountLauncher() { m_previous = setProcessLauncher(this); }
    ~FailingMountLauncher() override { setProcessLauncher(m_previous); }
    // Not recorded. The list of commands covers startAndCapture, the call that also returns the
    // exit code and output from which a failure reason is made.
    bool startAndWait(const QString&, const QStringList&, const QString&, WindowMode) override { return true; }
    Captured startAndCapture(const QString&, const QStringList& arguments, const QString&) override
    {
        commands << arguments;
        // The mount options are the last argument, a single text with commas between the entries.
        for (const QString& option : arguments.last().split(QLatin1Char(','))) {
            if (option.startsWith(QLatin1String("credentials="))) {
                // The text "credentials=" is 12 characters long, so the rest of the option is the
                // path.
                QFile file(option.mid(12));
                // A file that cannot be opened leaves a marker text, so a failed comparison shows
                // that a file was named but not readable, and not that it was empty.
                credentials = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("(unreadable)");
            }
        }
        return {true, exitCode, output};
    }
    QStringList options() const { return commands.isEmpty() ? QStringList() : commands.last().last().split(QLatin1Char(',')); }

    QList<QStringList> commands;
    // Text of the file named by the latest command that had a credentials option. It stays empty
    // if there was none.
    QString credentials;
    // The code mount uses for a mount that failed; a test can set another one before the call.
    int exitCode = 32;
    QString output;

private:
    ProcessLauncher* m_previous = nullptr;
};

// These are phrases to look for and not always whole reasons. The one about missing cifs support,
// for instance, comes after other words in its sentence.
const QString kNoAnswerSaid = QStringLiteral("서버가 응답하지 않습니다.");
const QString kNoShareSaid = QStringLiteral("서버에 그런 공유 폴더가 없습니다.");
const QString kNoRightSaid = QStringLiteral("연결할 권한이 없습니다.");
const QString kNoCifsSaid = QStringLiteral("네트워크 드라이브(cifs)를 지원하지 않습니다.");
const QString kNoProgramSaid = QStringLiteral("(mount.cifs)을 실행할 수 없습니다.");
const QString kAccountFileSaid = QStringLiteral("네트웍 계정 파일을 읽을 수 없습니다.");

}  // namespace

// What mount.cifs (through the time-out around it) says when a mount fails, turned into the reason the
// user reads: the server does not answer, there is no such share, or there is no right to mount.
TEST(CifsMountFailureTest, ReasonFollowsWhatTheMountSaid)
{
    // Both inputs matter. The exit codes 124 and 137 come from timeout, for a limit reached and a
    // killed command, and mean no answer even without output. With 126 and 127 the program could
    // not be run at all. So "No such file or directory" means a missing share after mount error 2,
    // a missing program with code 127, and an unreadable account file when it speaks of the
    // credential file.
    const struct {
        int exitCode;
        const char* output;
        QString reason;  // a phrase of the reason
    } cases[] = {
        {32, "mount error(112): Host is down\nRefer to the mount.cifs(8) manual page (e.g. man mount.cifs)", kNoAnswerSaid},
        {32, "mount error(113): No route to host", kNoAnswerSaid},
        {32, "mount error(111): could not connect to 127.0.0.1Unable to find suitable address.", kNoAnswerSaid},
        {32, "mount error(110): Connection timed out", kNoAnswerSaid},
        {1, "mount error: could not resolve address for nohost.invalid: Unknown error", kNoAnswerSaid},
        {124, "", kNoAnswerSaid},
        {137, "", kNoAnswerSaid},
        {32, "Host is down", kNoAnswerSaid},
        {32, "mount error(2): No such file or directory", kNoShareSaid},
        {32, "mount error(13): Permission denied", kNoRightSaid},
        {32, "mount error(1): Operation not permitted", kNoRightSaid},
        {1, "mount.cifs: permission denied: no match for /home/kim/NetDrives/H found in /etc/fstab", kNoRightSaid},
        {1, "This program is not installed setuid root -  \"user\" CIFS mounts not supported.", kNoRightSaid},
        {32, "mount error: cifs filesystem not supported by the system\nmount error(19): No such device", kNoCifsSaid},
        {127, "timeout: failed to run command '/sbin/mount.cifs': No such file or directory", kNoProgramSaid},
        {126, "timeout: failed to run command '/sbin/mount.cifs': Permission denied", kNoProgramSaid},
        {2, "error 2 (No such file or directory) opening credential file /home/kim/.smb", kAccountFileSaid},
        {32, "mount error(22): Invalid argument\nRefer to the mount.cifs(8) manual page",
         QStringLiteral("연결 프로그램이 알린 원인: mount error(22): Invalid argument")},
        {32, "", QStringLiteral("연결 프로그램이 원인을 알리지 않았습니다(종료 코드 32).")},
    };
    // The last two rows are the fallbacks. An error without a reason of its own is quoted to the
    // user, and where there is no output the sentence names the exit code, here 32.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const QString reason = CifsDriveMapper::mountFailureReason(c.exitCode, QString::fromUtf8(c.output));
        EXPECT_TRUE(reason.contains(c.reason)) << reason.toStdString();
    }
}

// The reason follows the Part's failure message, on its own line.
TEST_F(NetDriveTest, FailureMessageAddsTheReasonTheMountGave)
{
    // The fake hands this text out as the reason for its failure, and ConnectNetDrive appends it
    // after a carriage return and line feed. In the table of the first test the reason is empty,
    // and the message ends after its first sentence.
    drives.reason = QStringLiteral("서버가 응답하지 않습니다.");
    EXPECT_EQ(QString(),
              modNTDrv::ConnectNetDrive(drives, QStringLiteral("\\\\NONE\\x"), QString(), QStringLiteral("H:"), false));
    EXPECT_EQ(QStringList{QStringLiteral("H:드라이브 연결이 실패되었습니다.\r\n서버가 응답하지 않습니다.")},
              testMessages().boxTexts());
}

// Runs the whole chain with the cifs mapper: mount error 2 in the output becomes the reason about
// the missing share, then the second line of the message. Retry is on, and still a single box is
// shown.
TEST_F(CifsMapperTest, FailedMountTellsWhyInTheMessage)
{
    FailingMountLauncher launcher;
    launcher.output = QStringLiteral("mount error(2): No such file or directory\nRefer to the mount.cifs(8) manual page");
    CifsDriveMapper m = mapper();
    EXPECT_EQ(QString(), modNTDrv::ConnectNetDrive(m, kShare, QString(), QStringLiteral("H:"), true));
    ASSERT_EQ(1, testMessages().boxTexts().size());
    const QString text = testMessages().boxTexts().front();
    EXPECT_TRUE(text.startsWith(QStringLiteral("H:드라이브 연결이 실패되었습니다.\r\n") + kNoShareSaid)) << text.toStdString();
    EXPECT_EQ(QString(), GetSetting(g_sAppTitle, CifsDriveMapper::keptSection(), QStringLiteral("H:")));
}

// The credentials file setting becomes the mount option "credentials=<path>": a comma in it would add
// options of its own ("nobrl" drops the byte-range locks several PCs share the database through), and
// the file holds the account's password, so it must be the user's own and private.
TEST_F(CifsMapperTest, CredentialsFileSettingIsCheckedBeforeItReachesTheMount)
{
    // The folder is made first because the rows create their files in it, and one row passes the
    // folder itself as the path.
    const QString dir = folder.filePath(QStringLiteral("accounts"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const struct {
        const char* name;
        QString path;
        int mode;         // the file is made with this mode; -1: not made
        // Added to the user id of this process, so 1 means a different user without a second
        // account being needed.
        uint otherUser;   // the file is checked against another user than its owner
        QString problem;  // a phrase of the refusal; empty: accepted
    } cases[] = {
        {"own, 0600", dir + QStringLiteral("/smb"), 0600, 0, {}},
        {"own, 0400", dir + QStringLiteral("/smb-ro"), 0400, 0, {}},
        {"group may read", dir + QStringLiteral("/smb-g"), 0640, 0, QStringLiteral("본인만 읽을 수 있어야")},
        {"all may read", dir + QStringLiteral("/smb-a"), 0644, 0, QStringLiteral("본인만 읽을 수 있어야")},
        {"another's", dir + QStringLiteral("/smb-o"), 0600, 1, QStringLiteral("본인 소유")},
        {"comma adds options", dir + QStringLiteral("/smb,nobrl,nolock"), 0600, 0, QStringLiteral("쉼표(,)나 제어 문자")},
        {"line break", dir + QStringLiteral("/smb\nx"), 0600, 0, QStringLiteral("쉼표(,)나 제어 문자")},
        {"tab", dir + QStringLiteral("/smb\tx"), 0600, 0, QStringLiteral("쉼표(,)나 제어 문자")},
        {"relative", QStringLiteral("accounts/smb"), -1, 0, QStringLiteral("전체 경로")},
        {"missing", dir + QStringLiteral("/none"), -1, 0, QStringLiteral("찾을 수 없습니다")},
        {"a folder", dir, -1, 0, QStringLiteral("찾을 수 없습니다")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mode >= 0) {
            QFile file(c.path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("username=kim\npassword=s3cret\n");
            file.close();
            // chmod sets the bits exactly, whereas those of a newly made file depend on the umask.
            // It comes after the write, so that the 0400 file can still be filled.
            ASSERT_EQ(0, chmod(QFile::encodeName(c.path).constData(), mode_t(c.mode)));
        }
        const QString problem = CifsDriveMapper::credentialsFileProblem(c.path, getuid() + c.otherUser);
        // Both must be empty or both filled. The next check alone would let a refusal pass in an
        // accepted row, since any text contains the empty one.
        EXPECT_EQ(c.problem.isEmpty(), problem.isEmpty()) << problem.toStdString();
        EXPECT_TRUE(problem.contains(c.problem)) << problem.toStdString();
        // The mapping takes no user id, and the file really belongs to the user running the test,
        // so the wrong owner can be shown only in the direct call above.
        if (c.otherUser)
            continue;

        // The same through the mapping: a refused file never reaches mount.cifs, and the message says why.
        SaveSetting(g_sAppTitle, QStringLiteral("환경설정"), CifsDriveMapper::credentialsKey(), c.path);
        FailingMountLauncher launcher;
        testMessages().clear();
        CifsDriveMapper m = mapper();
        // The result is empty in accepted rows too, because the launcher answers with a failed
        // mount. What tells the rows apart is whether a command was started.
        EXPECT_EQ(QString(), modNTDrv::ConnectNetDrive(m, kShare, QString(), QStringLiteral("H:"), false));
        ASSERT_EQ(1, testMessages().boxTexts().size());
        if (c.problem.isEmpty()) {
            ASSERT_EQ(1, launcher.commands.size());
            // An accepted setting is passed on as the path itself and takes the place of guest.
            EXPECT_TRUE(launcher.options().contains(QStringLiteral("credentials=") + c.path));
            EXPECT_FALSE(launcher.options().contains(QStringLiteral("guest")));
        } else {
            EXPECT_TRUE(launcher.commands.isEmpty());
            EXPECT_EQ(QStringLiteral("H:드라이브 연결이 실패되었습니다.\r\n") + problem, testMessages().boxTexts().front());
        }
    }
}

// The credentials file the program writes for a password given: one entry a line and no escaping, so a
// line break in the user or the password (which would add an entry of its own) is refused; the user is
// named from the password database when $USER is not set.
TEST_F(CifsMapperTest, OwnCredentialsFileNamesTheUserAndRefusesLineBreaks)
{
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(nullptr, entry);
    // The entry lies in storage that a later password database call may overwrite, so the name is
    // copied out right away.
    const QString loginName = QString::fromLocal8Bit(entry->pw_name);
    const struct {
        const char* name;
        const char* user;  // nullptr: $USER not set
        QString password;
        QString written;  // empty: refused
    } cases[] = {
        {"user from the environment", "kim", QStringLiteral("s3cret"), QStringLiteral("username=kim\npassword=s3cret\n")},
        {"user from the password database", nullptr, QStringLiteral("s3cret"),
         QStringLiteral("username=") + loginName + QStringLiteral("\npassword=s3cret\n")},
        {"comma and blanks in the password", "kim", QStringLiteral(" a,b=c "),
         QStringLiteral("username=kim\npassword= a,b=c \n")},
        {"line break in the password", "kim", QStringLiteral("x\nusername=admin"), {}},
        {"carriage return in the password", "kim", QStringLiteral("x\rdomain=EVIL"), {}},
        {"line break in the user", "kim\npassword=x", QStringLiteral("s3cret"), {}},
    };
    // USER belongs to the whole process and has to be restored for later tests. The separate flag
    // is needed because qgetenv gives an empty value both for a variable that is unset and for one
    // that is set to nothing.
    const QByteArray previousUser = qgetenv("USER");
    const bool hadUser = qEnvironmentVariableIsSet("USER");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.user)
            qputenv("USER", c.user);
        else
            qunsetenv("USER");
        FailingMountLauncher launcher;
        CifsDriveMapper m = mapper();
        // False in each row: refused texts stop before the launcher, and accepted ones meet its
        // failed mount.
        EXPECT_FALSE(m.addConnection(QStringLiteral("H:"), kShare, c.password));
        if (c.written.isEmpty()) {
            EXPECT_TRUE(launcher.commands.isEmpty());
            EXPECT_EQ(QStringLiteral("사용자 이름과 암호에 줄바꿈이나 제어 문자를 쓸 수 없습니다."), m.failureReason());
        } else {
            // The text must match exactly. Blanks around the password stay, and a comma does no
            // harm here because the mount options hold just the path of the file, not the
            // password.
            EXPECT_EQ(c.written, launcher.credentials);
        }
    }
    if (hadUser)
        qputenv("USER", previousUser);
    else
        qunsetenv("USER");
}

namespace {

// Tries a TCP connection to this computer and closes the socket again. The answer is false for any
// failed attempt, and on the loopback interface a port without a listener normally refuses at once
// instead of letting the call wait.
bool somethingListensOn(quint16 port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port and address must be in network byte order: 445 is 0x01BD and has to lie in memory as 01
    // BD.
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return connected;
}

}  // namespace

// A real attempt with mount.cifs against a port where no server listens: whatever this computer allows,
// the message says why in words of its own, never only that it failed.
TEST_F(NetDriveTest, RealMountOfAClosedPortSaysWhy)
{
    if (!QFileInfo(QStringLiteral("/sbin/mount.cifs")).isExecutable())
        GTEST_SKIP() << "mount.cifs (cifs-utils) is not installed";
    // This is the SMB port that mount.cifs uses by default. A server there could answer with a
    // different error, and the reasons expected below would no longer hold.
    if (somethingListensOn(445))
        GTEST_SKIP() << "something listens on 127.0.0.1:445";
    // No callback is passed, so the mapper uses its own check of what is mounted, and 10 is the
    // time limit.
    CifsDriveMapper m(folder.filePath(QStringLiteral("drives")), 10);
    EXPECT_EQ(QString(),
              modNTDrv::ConnectNetDrive(m, QStringLiteral("\\\\127.0.0.1\\소담셈II"), QString(), QStringLiteral("H:"), false));
    ASSERT_EQ(1, testMessages().boxTexts().size());
    const QString text = testMessages().boxTexts().front();
    ASSERT_TRUE(text.startsWith(QStringLiteral("H:드라이브 연결이 실패되었습니다.\r\n"))) << text.toStdString();
    // Part 1 up to the end is all that follows the first line break, which is the reason without
    // the general sentence.
    const QString reason = text.section(QStringLiteral("\r\n"), 1);
    if (geteuid() != 0) {
        // A user mounts only what a set-uid mount.cifs and an fstab entry allow: neither is there.
        EXPECT_TRUE(reason.startsWith(kNoRightSaid)) << reason.toStdString();
    } else {
        // root: the kernel refuses the connection, unless it has no cifs at all (as in a container).
        EXPECT_TRUE(reason.startsWith(kNoAnswerSaid) || reason.startsWith(QStringLiteral("이 컴퓨터는 ") + kNoCifsSaid))
            << reason.toStdString();
    }
    EXPECT_FALSE(m.driveInUse(QStringLiteral("H:")));
}
