#pragma once
#include <QString>

/// Network drives of a client installation: the server's shared program folder connected to a
/// drive. On this platform a "drive" is the place the share is reached at: a drive letter with its
/// colon where the platform has letters, otherwise the folder the share is mounted on.
/// The maintenance tools install the real service; until then no connection can be made.
class NetDrive {
public:
    virtual ~NetDrive() = default;
    /// Connects the network path to a drive as a lasting connection, with the password (empty: none)
    /// and the current user's name. The drive is the given one when not empty, otherwise the first free
    /// one. With retry set, a failed connection is cancelled and tried once more. Returns the drive used;
    /// on failure it has shown "<drive>드라이브 연결이 실패되었습니다." itself and returns empty text.
    virtual QString connectNetDrive(const QString& networkPath, const QString& password, const QString& drive, bool retry) = 0;
    /// Cancels the connection of the drive, also in the stored profile, without forcing it (it fails
    /// while files are open there). True on success; failures show nothing.
    virtual bool cancelNetConnection(const QString& drive) = 0;
    /// The folder a drive is reached at (a drive label such as "H:" stands for a mount folder). By
    /// default the drive itself.
    virtual QString folderOfDrive(const QString& drive) const { return drive; }
    /// The drive whose folder holds the given folder; empty text when no drive of this service does.
    virtual QString driveOfFolder(const QString& /*folder*/) const { return {}; }
};

/// The installed service. Before one is installed, no connection can be made: connecting shows the
/// failure message and returns empty text, cancelling returns false.
NetDrive& netDrive();
/// Installs a service (not owned); nullptr returns to the default. Returns the previous one.
NetDrive* setNetDrive(NetDrive* service);

/// ConnectNetDrive of the installed service.
QString ConnectNetDrive(const QString& sNetPath, const QString& sPassword, const QString& sDrive, bool bRetry);
/// CancelNetConnection of the installed service.
bool CancelNetConnection(const QString& sDrive);

/// The drive of a database folder: its first two characters when it begins with a drive letter and a
/// colon ("Z:"); else the drive of the installed service whose folder holds it; otherwise the folder
/// that holds it (the mount point of "/mnt/server/DBS").
QString DriveOfFolder(const QString& folder);
/// The database folder on a drive: the drive's folder (see NetDrive::folderOfDrive) followed by "/DBS".
QString DbFolderOnDrive(const QString& drive);
