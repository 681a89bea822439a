#include <QDir>
#include <QSet>
#include <gtest/gtest.h>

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

const QString kShare = QStringLiteral("\\\\SRV\\소담셈II");
const QString kOther = QStringLiteral("\\\\OLD\\share");

class NetDriveTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_sAppTitle = QStringLiteral("장비자재관리");
        drives.reachable = {kShare, kOther};
    }
    TestProgramFolder folder;
    FakeDriveMapper drives;
};

TEST_F(NetDriveTest, ConnectChoosesTheDriveAndRetries)
{
    const struct {
        const char* name;
        QStringList inUse;  // drives already mapped to kOther
        QString drive;      // the drive asked for
        bool retry;
        QString remote;
        QString result;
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
        drives.mapped.clear();
        drives.calls.clear();
        testMessages().clear();
        for (const QString& d : c.inUse)
            drives.mapped.insert(d, kOther);
        EXPECT_EQ(c.result, modNTDrv::ConnectNetDrive(drives, c.remote, QString(), c.drive, c.retry));
        EXPECT_EQ(c.calls, drives.calls);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(testMessages().boxTexts().isEmpty());
            EXPECT_EQ(c.remote, drives.mapped.value(c.result));
        } else {
            EXPECT_EQ(QStringList{c.message}, testMessages().boxTexts());
            EXPECT_EQ(MsgIcon::None, testMessages().lastBox().icon);
            EXPECT_EQ(QStringLiteral("장비자재관리"), testMessages().lastBox().title);
            if (!c.inUse.isEmpty()) {
                EXPECT_EQ(kOther, drives.mapped.value(c.inUse.constFirst())) << "nothing changes";
            }
        }
    }
}

TEST_F(NetDriveTest, NoFreeDriveMapsNothing)
{
    for (char l = 'H'; l <= 'Z'; ++l)
        drives.mapped.insert(QLatin1Char(l) + QStringLiteral(":"), kOther);
    EXPECT_EQ(QString(), modNTDrv::ConnectNetDrive(drives, kShare, QString(), QString(), true));
    EXPECT_TRUE(drives.calls.isEmpty());
    EXPECT_EQ(QStringList{QStringLiteral("드라이브 연결이 실패되었습니다.")}, testMessages().boxTexts());
}

TEST_F(NetDriveTest, ShellServiceReachesTheDrivesFolders)
{
    MappedNetDrive service(drives);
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
    QString root() const { return folder.filePath(QStringLiteral("drives")); }
    CifsDriveMapper mapper()
    {
        return CifsDriveMapper(root(), 7, [this](const QString& f) { return mounts.contains(f); });
    }
    QSet<QString> mounts;
};

TEST_F(CifsMapperTest, MountCommandKeepsLocksAndAFailedMountIsNotKept)
{
    RecordingLauncher launcher;
    CifsDriveMapper m = mapper();
    const QString h = root() + QStringLiteral("/H");
    EXPECT_FALSE(m.addConnection(QStringLiteral("H:"), kShare, QString())) << "the mount did not happen";
    ASSERT_EQ(1u, launcher.calls.size());
    const auto& call = launcher.calls.front();
    EXPECT_EQ(QStringLiteral("timeout"), call.program);
    EXPECT_EQ(QStringLiteral("7"), call.arguments.at(2));
    EXPECT_EQ((QStringList{QStringLiteral("/sbin/mount.cifs"), QStringLiteral("//SRV/소담셈II"), h, QStringLiteral("-o")}),
              call.arguments.mid(3, 4));
    const QStringList options = call.arguments.at(7).split(QLatin1Char(','));
    EXPECT_TRUE(options.contains(QStringLiteral("guest")));
    EXPECT_FALSE(options.contains(QStringLiteral("nobrl"))) << "byte-range locks are kept";
    EXPECT_TRUE(QDir(h).exists());
    EXPECT_EQ(QString(), GetSetting(g_sAppTitle, CifsDriveMapper::keptSection(), QStringLiteral("H:")));
}

TEST_F(CifsMapperTest, KeepsAMappingMadeAndForgetsItWhenCancelled)
{
    class MountingLauncher final : public ProcessLauncher {
    public:
        explicit MountingLauncher(QSet<QString>& mounts) : m(mounts) { prev = setProcessLauncher(this); }
        ~MountingLauncher() override { setProcessLauncher(prev); }
        bool startAndWait(const QString&, const QStringList& a, const QString&, WindowMode) override
        {
            commands << a.mid(3).join(QLatin1Char(' '));
            if (a.at(3).endsWith(QLatin1String("mount.cifs")))
                m.insert(a.at(5));
            else if (!busy)
                m.remove(a.at(4));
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
    EXPECT_EQ(kShare, GetSetting(g_sAppTitle, CifsDriveMapper::keptSection(), QStringLiteral("H:")));
    EXPECT_FALSE(m.addConnection(QStringLiteral("H:"), kOther, QString())) << "a drive in use is not mounted over";

    launcher.busy = true;  // open files: the unmount fails and is not forced
    EXPECT_FALSE(m.cancelConnection(QStringLiteral("H:")));
    EXPECT_EQ(QStringLiteral("/bin/umount ") + h, launcher.commands.last());
    launcher.busy = false;
    EXPECT_TRUE(m.cancelConnection(QStringLiteral("H:")));
    EXPECT_EQ(QString(), GetSetting(g_sAppTitle, CifsDriveMapper::keptSection(), QStringLiteral("H:")));
    EXPECT_FALSE(m.cancelConnection(QStringLiteral("H:"))) << "nothing to cancel";
}

TEST_F(CifsMapperTest, PasswordTravelsInAFileNeverOnTheCommandLine)
{
    RecordingLauncher launcher;
    CifsDriveMapper m = mapper();
    m.addConnection(QStringLiteral("H:"), kShare, QStringLiteral("s3cret"));
    ASSERT_EQ(1u, launcher.calls.size());
    EXPECT_FALSE(launcher.calls.front().arguments.join(QLatin1Char(' ')).contains(QLatin1String("s3cret")));
    EXPECT_TRUE(launcher.calls.front().arguments.at(7).contains(QLatin1String("credentials=")));
}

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
    SaveSetting(g_sAppTitle, CifsDriveMapper::keptSection(), QStringLiteral("H:"), kShare);
    SaveSetting(g_sAppTitle, CifsDriveMapper::keptSection(), QStringLiteral("I:"), kOther);
    SaveSetting(g_sAppTitle, CifsDriveMapper::keptSection(), QStringLiteral("J:"), QStringLiteral("-o nobrl"));
    mounts.insert(root() + QStringLiteral("/I"));

    EXPECT_EQ(0, m.restoreKept()) << "the recording launcher mounts nothing";
    ASSERT_EQ(1u, launcher.calls.size());
    EXPECT_EQ(root() + QStringLiteral("/H"), launcher.calls.front().arguments.at(5));
    EXPECT_EQ(kShare, GetSetting(g_sAppTitle, CifsDriveMapper::keptSection(), QStringLiteral("H:")));
    EXPECT_EQ(kOther, GetSetting(g_sAppTitle, CifsDriveMapper::keptSection(), QStringLiteral("I:")));
}
