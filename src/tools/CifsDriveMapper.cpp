/*
 * Gives Windows-style drive letters to network shares by mounting each share with mount.cifs on a
 * folder named after the letter. addConnection checks the input, chooses the credentials, runs the
 * mount and stores the connection in the settings; restoreKept mounts the stored ones again and
 * cancelConnection unmounts and forgets one. Whether a mount or unmount worked is judged by
 * looking at the folder, not by the exit code, which serves only to explain a failure. m_failure
 * holds the user's message for the latest addConnection and is empty after a success.
 */
#include "tools/CifsDriveMapper.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/AppState.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "ui/ProcessLauncher.h"

namespace {

// Exactly one capital letter from A to Z and a colon: "Z:" passes, "z:" and "Z:/" do not.
bool isDriveLabel(const QString& drive)
{
    return drive.size() == 2 && drive.at(1) == QLatin1Char(':') && drive.at(0) >= QLatin1Char('A')
           && drive.at(0) <= QLatin1Char('Z');
}

// A slash would shift the parts of the //server/share address, and a null character would end the
// argument early when it is handed to the mount program.
bool validName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('-')) && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char(',')) && !name.contains(QChar(0));
}

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The reasons a mount fails, each with what to do.
const QString kNoAnswer = QStringLiteral("서버가 응답하지 않습니다. 서버 컴퓨터가 켜져 있고 네트워크에 연결되어 있는지, "
                                         "서버 경로의 컴퓨터 이름이 맞는지 확인하세요.");
const QString kNoShare = QStringLiteral("서버에 그런 공유 폴더가 없습니다. 서버 경로의 공유 폴더 이름을 확인하세요.");
// The kernel's "Permission denied" comes from the server refusing the account, or from this computer.
const QString kRefused = QStringLiteral("연결할 권한이 없습니다. 네트웍 계정(사용자와 암호)과 서버의 공유 권한을 확인하고, "
                                        "이 컴퓨터에서 드라이브를 연결할 권한이 있는지 관리자에게 확인하세요.");
const QString kNoRightHere = QStringLiteral("연결할 권한이 없습니다. 이 컴퓨터에서 드라이브를 연결할 권한이 없습니다. "
                                            "관리자에게 mount.cifs 사용 권한(set-uid 설치 또는 /etc/fstab의 user 항목)을 "
                                            "요청하세요.");
const QString kNoCifs = QStringLiteral("이 컴퓨터는 네트워크 드라이브(cifs)를 지원하지 않습니다. 관리자에게 cifs 커널 모듈의 "
                                       "설치를 요청하세요.");
const QString kNoMountProgram = QStringLiteral("드라이브 연결 프로그램(mount.cifs)을 실행할 수 없습니다. 관리자에게 "
                                               "cifs-utils 패키지의 설치를 요청하세요.");
const QString kAccountFileUnreadable =
    QStringLiteral("네트웍 계정 파일을 읽을 수 없습니다. 환경설정의 네트웍 계정 파일을 확인하세요.");

// The errors the kernel reports for a cifs mount ("mount error(112): Host is down"), by number and by
// text, and the reason each stands for.
struct MountError {
    int number;
    const char* text;
    // Points at one of the texts above, so that several errors can share a reason.
    const QString* reason;
};
const MountError kMountErrors[] = {
    {EHOSTDOWN, "Host is down", &kNoAnswer},
    {EHOSTUNREACH, "No route to host", &kNoAnswer},
    {ENETUNREACH, "Network is unreachable", &kNoAnswer},
    {ECONNREFUSED, "Connection refused", &kNoAnswer},
    {ETIMEDOUT, "Connection timed out", &kNoAnswer},
    {ECONNRESET, "Connection reset by peer", &kNoAnswer},
    {ENOENT, "No such file or directory", &kNoShare},
    {EACCES, "Permission denied", &kRefused},
    {EPERM, "Operation not permitted", &kNoRightHere},
    {ENODEV, "No such device", &kNoCifs},
};

// Exit codes of the time-out wrapper around mount.cifs.
constexpr int kTimedOut = 124;
// A command that outlasts the first signal is ended by signal 9, which is reported as 128 + 9 =
// 137; both codes count as no answer.
constexpr int kKilledAfterTimeOut = 128 + 9;
// The wrapper reports 126 for a command it found but could not run, and 127 for one it did not
// find.
constexpr int kCannotRun = 126;
constexpr int kNotFound = 127;

// The user the program's own credentials file names: the login name, from the password database when
// the environment does not tell it.
QString loginName()
{
    const QString user = qEnvironmentVariable("USER");
    if (!user.isEmpty())
        return user;
    const passwd* entry = getpwuid(getuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

}  // namespace

// An empty drivesFolder selects "NetDrives" in the program folder, and an empty isMounted selects
// the real look at the file system in mounted().
CifsDriveMapper::CifsDriveMapper(QString drivesFolder, int timeoutSeconds, MountCheck isMounted)
    : m_drivesFolder(std::move(drivesFolder)), m_timeoutSeconds(timeoutSeconds), m_isMounted(std::move(isMounted))
{
}

QString CifsDriveMapper::keptSection()
{
    return QStringLiteral("네트웍드라이브연결");
}

QString CifsDriveMapper::credentialsKey()
{
    return QStringLiteral("네트웍계정파일");
}

QString CifsDriveMapper::cifsAddress(const QString& remotePath)
{
    if (!remotePath.startsWith(QLatin1String("\\\\")))
        return {};
    // \\srv\data splits into "srv" and "data" and becomes //srv/data. A subfolder, or just a
    // backslash at the end, makes a third part and is refused.
    const QStringList parts = remotePath.mid(2).split(QLatin1Char('\\'));
    if (parts.size() != 2 || !validName(parts.at(0)) || !validName(parts.at(1)))
        return {};
    return QStringLiteral("//") + parts.at(0) + QLatin1Char('/') + parts.at(1);
}

QString CifsDriveMapper::drivesFolder() const
{
    return m_drivesFolder.isEmpty() ? ProgramFolder::filePath(QStringLiteral("NetDrives")) : m_drivesFolder;
}

QString CifsDriveMapper::folderOfDrive(const QString& drive) const
{
    return drivesFolder() + QLatin1Char('/') + drive.left(1).toUpper();
}

QString CifsDriveMapper::driveOfFolder(const QString& folder) const
{
    // The closing slash keeps a neighbour such as NetDrives2 from matching. With the root cut off,
    // "Z/dbs" yields "Z" and then "Z:", while a longer name such as "Zoo" fails the label test.
    const QString root = QDir::cleanPath(drivesFolder()) + QLatin1Char('/');
    const QString clean = QDir::cleanPath(folder);
    if (!clean.startsWith(root))
        return {};
    const QString letter = clean.mid(root.size()).section(QLatin1Char('/'), 0, 0);
    const QString drive = letter + QLatin1Char(':');
    return isDriveLabel(drive) ? drive : QString();
}

bool CifsDriveMapper::mounted(const QString& folder) const
{
    if (m_isMounted)
        return m_isMounted(folder);
    const QStorageInfo info(folder);
    // QStorageInfo describes the volume that holds the folder. For a plain folder that volume's
    // root lies higher up, so the two paths agree only when the folder is itself a mount point.
    // canonicalPath resolves links, so that a linked drives folder still compares equal.
    return info.isValid() && QDir::cleanPath(info.rootPath()) == QDir::cleanPath(QDir(folder).canonicalPath());
}

bool CifsDriveMapper::driveInUse(const QString& drive) const
{
    return mounted(folderOfDrive(drive));
}

ProcessLauncher::Captured CifsDriveMapper::run(const QStringList& command) const
{
    // timeout ends the command after the time-out, and kills it 2 s later if it is still there.
    QStringList arguments{QStringLiteral("-k"), QStringLiteral("2"), QString::number(m_timeoutSeconds)};
    // With a time-out of 30 the whole command reads: timeout -k 2 30 /sbin/mount.cifs and its
    // arguments.
    arguments << command;
    // Started in the root folder, the command does not keep a drive folder busy as its own working
    // folder, which would hinder umount.
    return processLauncher().startAndCapture(QStringLiteral("timeout"), arguments, QDir::rootPath());
}

// Turns the exit code and output of a failed mount into one message for the user. The tests run
// from the most certain sign to the vaguest: the wrapper's codes, the account file, the numbered
// errors, known phrases, and last the program's own first line.
QString CifsDriveMapper::mountFailureReason(int exitCode, const QString& output)
{
    if (exitCode == kTimedOut || exitCode == kKilledAfterTimeOut)
        return kNoAnswer;
    if (exitCode == kCannotRun || exitCode == kNotFound)
        return kNoMountProgram;
    if (output.contains(QLatin1String("credential file")))
        return kAccountFileUnreadable;
    // "mount error(13): Permission denied": the number decides, the text where no number is given.
    static const QRegularExpression numbered(QStringLiteral("mount error\\((\\d+)\\)"));
    const QRegularExpressionMatch match = numbered.match(output);
    // "mount error(13): Permission denied" captures 13, which is EACCES, and gives kRefused. A
    // number outside the table matches no row, since the text is then not consulted, and falls
    // through to the phrases below. Without a number, the capitalised "Permission denied" is
    // caught here, so the lower-case spelling is what reaches the later test.
    for (const MountError& error : kMountErrors) {
        if (match.hasMatch() ? match.captured(1).toInt() == error.number : output.contains(QLatin1String(error.text)))
            return *error.reason;
    }
    if (output.contains(QLatin1String("could not resolve address")) || output.contains(QLatin1String("could not connect")))
        return kNoAnswer;
    if (output.contains(QLatin1String("not supported by the system")))
        return kNoCifs;
    // Not set-uid, or no fstab entry that lets this user mount the folder.
    if (output.contains(QLatin1String("permission denied"), Qt::CaseInsensitive) || output.contains(QLatin1String("setuid"))
        || output.contains(QLatin1String("only root")))
        return kNoRightHere;
    const QString said = output.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (!said.isEmpty())
        return QStringLiteral("연결 프로그램이 알린 원인: ") + said;
    return exitCode < 0 ? QStringLiteral("연결 프로그램이 원인을 알리지 않았습니다.")
                        : QStringLiteral("연결 프로그램이 원인을 알리지 않았습니다(종료 코드 %1).").arg(exitCode);
}

// Returns an empty text when the file can be used, otherwise the message to show with the path
// added.
QString CifsDriveMapper::credentialsFileProblem(const QString& path, uint uid)
{
    const QString shown = QStringLiteral("\r\n파일) ") + path;
    // The path becomes one of the mount's options, which a comma ends: refused with anything that
    // could reach past it.
    if (path.contains(QLatin1Char(',')) || hasControlCharacter(path))
        return QStringLiteral("네트웍 계정 파일의 경로에 쉼표(,)나 제어 문자를 쓸 수 없습니다.") + shown;
    if (!QDir::isAbsolutePath(path))
        return QStringLiteral("네트웍 계정 파일은 /로 시작하는 전체 경로로 지정하세요.") + shown;
    struct stat st {};
    // stat follows links, so a link to a regular file is judged by the file it leads to. Folders
    // and devices are refused like a missing file.
    if (stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QStringLiteral("네트웍 계정 파일을 찾을 수 없습니다.") + shown;
    // No right may be left for group or others: mode 0600 leaves nothing under the mask, while
    // 0640 leaves 0040 and is refused.
    if (st.st_uid != uid || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("네트웍 계정 파일은 본인 소유이고 본인만 읽을 수 있어야 합니다(chmod 600).") + shown;
    return {};
}

// Returns how many drives were newly mounted; malformed entries and drives already in use are
// skipped and not counted. Passwords are not stored, so each mount goes through the account file
// or as guest. An entry whose mount fails stays in the settings and is tried again on the next
// call.
int CifsDriveMapper::restoreKept()
{
    int restored = 0;
    for (const QString& drive : GetSettingKeys(g_sAppTitle, keptSection())) {
        const QString path = GetSetting(g_sAppTitle, keptSection(), drive);
        if (!isDriveLabel(drive) || cifsAddress(path.trimmed()).isEmpty() || driveInUse(drive))
            continue;
        if (addConnection(drive, path, QString()))
            ++restored;
    }
    return restored;
}

// The credentials are chosen in a fixed order: a password given here, then the account file from
// the settings, then guest.
bool CifsDriveMapper::addConnection(const QString& drive, const QString& remotePath, const QString& password)
{
    m_failure.clear();
    const QString address = cifsAddress(remotePath.trimmed());
    if (!isDriveLabel(drive) || address.isEmpty()) {
        m_failure = QStringLiteral("서버 경로가 올바르지 않습니다. 입력예)  \\\\서버컴퓨터\\공유폴더");
        return false;
    }
    const QString folder = folderOfDrive(drive);
    // A second mount on the same folder would cover the first, so the drive has to be cancelled
    // before it can be connected again.
    if (mounted(folder)) {
        m_failure = QStringLiteral("이 드라이브에는 이미 다른 연결이 있습니다.");
        return false;
    }

    // The mounted files are shown as belonging to the current user and group, with read and write
    // for both; otherwise they would appear as root's and the program could be kept from writing.
    QStringList options{QStringLiteral("uid=%1").arg(getuid()), QStringLiteral("gid=%1").arg(getgid()),
                        QStringLiteral("file_mode=0660"), QStringLiteral("dir_mode=0770")};
    // A password is handed over in a file only this user can read, never on the command line.
    QTemporaryFile passwordFile;
    const QString account = GetSetting(g_sAppTitle, QStringLiteral("환경설정"), credentialsKey(), {});
    if (!password.isEmpty()) {
        // The file holds one entry a line, with no way to escape a line break.
        const QString user = loginName();
        if (user.isEmpty() || hasControlCharacter(user) || hasControlCharacter(password)) {
            m_failure = user.isEmpty() ? QStringLiteral("이 컴퓨터의 사용자 이름을 알 수 없습니다.")
                                       : QStringLiteral("사용자 이름과 암호에 줄바꿈이나 제어 문자를 쓸 수 없습니다.");
            return false;
        }
        if (!passwordFile.open()) {
            m_failure = QStringLiteral("암호를 넘길 임시 파일을 만들 수 없습니다.");
            return false;
        }
        // The rights are narrowed before the password is written, not after.
        passwordFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        passwordFile.write(QStringLiteral("username=%1\npassword=%2\n").arg(user, password).toUtf8());
        // mount.cifs opens the file by name while this object still holds it, so the text must
        // have left the buffer. The object is declared outside this block because its destructor
        // deletes the file, which may happen only after the mount has run.
        passwordFile.flush();
        options << QStringLiteral("credentials=") + passwordFile.fileName();
    } else if (!account.isEmpty()) {
        // The message doubles as the verdict: left empty, the file may be used.
        m_failure = credentialsFileProblem(account, getuid());
        if (!m_failure.isEmpty())
            return false;
        options << QStringLiteral("credentials=") + account;
    } else {
        options << QStringLiteral("guest");
    }
    // The mount needs an existing folder; one that is already there is no error.
    QDir().mkpath(folder);
    const ProcessLauncher::Captured mount =
        run({QStringLiteral("/sbin/mount.cifs"), address, folder, QStringLiteral("-o"), options.join(QLatin1Char(','))});
    // A mount that stands counts as success whatever the exit code, and an exit code of 0 without
    // a mount counts as failure. If not even the time-out wrapper started, there is no output to
    // interpret.
    if (!mounted(folder)) {
        m_failure = mount.started ? mountFailureReason(mount.exitCode, mount.output) : kNoMountProgram;
        return false;
    }
    // Stored only after the mount stands, so a failed attempt leaves an earlier entry for this
    // drive as it was.
    SaveSetting(g_sAppTitle, keptSection(), drive, remotePath.trimmed());
    return true;
}

bool CifsDriveMapper::cancelConnection(const QString& drive)
{
    if (!isDriveLabel(drive))
        return false;
    const QString folder = folderOfDrive(drive);
    // Forgotten before the unmount and whatever its outcome, so restoreKept does not bring back a
    // drive the user has cancelled, even if it was not mounted or is still busy.
    DeleteSetting(g_sAppTitle, keptSection(), drive);
    if (!mounted(folder))
        return false;
    // Never forced and never lazy: a share with open files stays mounted.
    run({QStringLiteral("/bin/umount"), folder});
    // True only when a mount was there and is now gone.
    return !mounted(folder);
}
