/*
 * Routes network drive calls to one borrowed service, or to a built-in default that refuses to
 * connect while none is installed, so callers need no null test. Two helpers convert between a
 * database folder and its drive.
 */
#include "shell/NetDrive.h"

#include <QFileInfo>

#include "core/ProgramFolder.h"
#include "core/modMsgBox.h"

namespace {

/// No network service installed: nothing can be connected.
class UnavailableNetDrive final : public NetDrive {
public:
    QString connectNetDrive(const QString&, const QString&, const QString& drive, bool) override
    {
        MsgInfo(drive + QStringLiteral("드라이브 연결이 실패되었습니다."));
        return {};
    }
    bool cancelNetConnection(const QString&) override { return false; }
};

NetDrive* g_installed = nullptr;

bool startsWithDriveLetter(const QString& text)
{
    // The size is tested before the characters are read. isLetter alone would also accept Hangul,
    // so the character is limited to ASCII.
    return text.size() >= 2 && text.at(0).isLetter() && text.at(0).unicode() < 128 && text.at(1) == QLatin1Char(':');
}

}  // namespace

NetDrive& netDrive()
{
    static UnavailableNetDrive unavailable;
    return g_installed ? *g_installed : unavailable;
}

NetDrive* setNetDrive(NetDrive* service)
{
    NetDrive* previous = g_installed;
    g_installed = service;
    return previous;
}

QString ConnectNetDrive(const QString& sNetPath, const QString& sPassword, const QString& sDrive, bool bRetry)
{
    return netDrive().connectNetDrive(sNetPath, sPassword, sDrive, bRetry);
}

bool CancelNetConnection(const QString& sDrive)
{
    return netDrive().cancelNetConnection(sDrive);
}

QString DriveOfFolder(const QString& folder)
{
    if (startsWithDriveLetter(folder))
        return folder.left(2);
    // The base class returns empty text here, so without a service that overrides it the parent
    // folder is used.
    const QString drive = netDrive().driveOfFolder(folder);
    if (!drive.isEmpty())
        return drive;
    return QFileInfo(folder).path();
}

QString DbFolderOnDrive(const QString& drive)
{
    return netDrive().folderOfDrive(drive) + QLatin1Char('/') + QString::fromLatin1(ProgramFolder::kDbFolderName);
}
