#include "tools/CifsDriveMapper.h"

#include <QDir>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <unistd.h>

#include "core/AppState.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "ui/ProcessLauncher.h"

namespace {

bool isDriveLabel(const QString& drive)
{
    return drive.size() == 2 && drive.at(1) == QLatin1Char(':') && drive.at(0) >= QLatin1Char('A')
           && drive.at(0) <= QLatin1Char('Z');
}

bool validName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('-')) && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char(',')) && !name.contains(QChar(0));
}

}  // namespace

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
    return info.isValid() && QDir::cleanPath(info.rootPath()) == QDir::cleanPath(QDir(folder).canonicalPath());
}

bool CifsDriveMapper::driveInUse(const QString& drive) const
{
    return mounted(folderOfDrive(drive));
}

void CifsDriveMapper::run(const QStringList& command) const
{
    // timeout ends the command after the time-out, and kills it 2 s later if it is still there.
    QStringList arguments{QStringLiteral("-k"), QStringLiteral("2"), QString::number(m_timeoutSeconds)};
    arguments << command;
    processLauncher().startAndWait(QStringLiteral("timeout"), arguments, QDir::rootPath(),
                                   ProcessLauncher::WindowMode::Hidden);
}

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

bool CifsDriveMapper::addConnection(const QString& drive, const QString& remotePath, const QString& password)
{
    const QString address = cifsAddress(remotePath.trimmed());
    if (!isDriveLabel(drive) || address.isEmpty())
        return false;
    const QString folder = folderOfDrive(drive);
    if (mounted(folder))
        return false;
    QDir().mkpath(folder);

    QStringList options{QStringLiteral("uid=%1").arg(getuid()), QStringLiteral("gid=%1").arg(getgid()),
                        QStringLiteral("file_mode=0660"), QStringLiteral("dir_mode=0770")};
    // A password is handed over in a file only this user can read, never on the command line.
    QTemporaryFile passwordFile;
    const QString account = GetSetting(g_sAppTitle, QStringLiteral("환경설정"), credentialsKey(), {});
    if (!password.isEmpty()) {
        if (!passwordFile.open())
            return false;
        passwordFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        passwordFile.write(QStringLiteral("username=%1\npassword=%2\n")
                               .arg(qEnvironmentVariable("USER"), password)
                               .toUtf8());
        passwordFile.flush();
        options << QStringLiteral("credentials=") + passwordFile.fileName();
    } else if (!account.isEmpty()) {
        options << QStringLiteral("credentials=") + account;
    } else {
        options << QStringLiteral("guest");
    }
    run({QStringLiteral("/sbin/mount.cifs"), address, folder, QStringLiteral("-o"), options.join(QLatin1Char(','))});
    if (!mounted(folder))
        return false;
    SaveSetting(g_sAppTitle, keptSection(), drive, remotePath.trimmed());
    return true;
}

bool CifsDriveMapper::cancelConnection(const QString& drive)
{
    if (!isDriveLabel(drive))
        return false;
    const QString folder = folderOfDrive(drive);
    DeleteSetting(g_sAppTitle, keptSection(), drive);
    if (!mounted(folder))
        return false;
    // Never forced and never lazy: a share with open files stays mounted.
    run({QStringLiteral("/bin/umount"), folder});
    return !mounted(folder);
}
