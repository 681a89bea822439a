/*
 * Chooses a drive label, has the given NetDriveMapper mount a share on it and tells the user when
 * that fails. ConnectNetDrive runs the sequence; the two helpers below it cut their drive argument
 * down to its upper-cased letter, so "h:\DBS" and "H:" reach the mapper as the same drive.
 */
#include "tools/modNTDrv.h"

#include "core/modMsgBox.h"

namespace {

/// "H:" of "H:\DBS" or "h:"; the letter upper-cased.
QString driveLabel(const QString& drive)
{
    return drive.left(1).toUpper() + QLatin1Char(':');
}

QString firstFreeDrive(const NetDriveMapper& mapper)
{
    for (char letter = 'H'; letter <= 'Z'; ++letter) {
        const QString drive = QLatin1Char(letter) + QStringLiteral(":");
        if (!mapper.driveInUse(drive))
            return drive;
    }
    return {};
}

}  // namespace

namespace modNTDrv {

QString ConnectNetDrive(NetDriveMapper& mapper, const QString& sRemotePath, const QString& sPassword, const QString& sDrive,
                        bool bRetry)
{
    // Only the search skips drives in use; a drive named by the caller is tried as it is.
    const QString drive = sDrive.isEmpty() ? firstFreeDrive(mapper) : driveLabel(sDrive);
    if (!drive.isEmpty()) {
        if (AddNetConnection(mapper, drive, sRemotePath, sPassword))
            return drive;
        if (bRetry) {
            // The result is ignored: the second attempt follows even when nothing was mounted
            // there.
            CancelNetConnection(mapper, drive);
            if (AddNetConnection(mapper, drive, sRemotePath, sPassword))
                return drive;
        }
    }
    // Without a drive no attempt was made, so a reason from the mapper would not belong to this
    // call.
    const QString reason = drive.isEmpty() ? QString() : mapper.failureReason();
    MsgPlain(drive + QStringLiteral("드라이브 연결이 실패되었습니다.")
             + (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason));
    return {};
}

bool AddNetConnection(NetDriveMapper& mapper, const QString& sDrive, const QString& sRemotePath, const QString& sPassword)
{
    return mapper.addConnection(driveLabel(sDrive), sRemotePath, sPassword);
}

bool CancelNetConnection(NetDriveMapper& mapper, const QString& sDrive)
{
    return mapper.cancelConnection(driveLabel(sDrive));
}

}  // namespace modNTDrv
