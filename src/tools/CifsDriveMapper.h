#pragma once
#include <QString>
#include <functional>

#include "tools/modNTDrv.h"
#include "ui/ProcessLauncher.h"

/// Drives as folders below one drives folder ("H:" is "<drives folder>/H"), each share mounted there
/// with the kernel's cifs client through mount.cifs, started by the process launcher.
///
/// The database file is opened over the share by several PCs, which depend on the share's byte-range
/// locks: a cifs mount passes them to the server unless mounted with "nobrl", which is never given here.
/// Mounting needs the right to run mount.cifs for the user (a set-uid mount.cifs and a drives folder the
/// user owns, or a prepared fstab entry for each drive folder).
///
/// Every mapping made is kept in the settings (application title / "네트웍드라이브연결" / drive = path)
/// and forgotten when cancelled. A mount or unmount that has not ended after the time-out is stopped and
/// counts as failed.
class CifsDriveMapper final : public NetDriveMapper {
public:
    using MountCheck = std::function<bool(const QString& folder)>;

    /// drivesFolder empty: "NetDrives" below the program folder. isMounted empty: the folder is the root of
    /// a mounted file system.
    explicit CifsDriveMapper(QString drivesFolder = {}, int timeoutSeconds = 10, MountCheck isMounted = {});

    bool driveInUse(const QString& drive) const override;
    bool addConnection(const QString& drive, const QString& remotePath, const QString& password) override;
    bool cancelConnection(const QString& drive) override;
    QString folderOfDrive(const QString& drive) const override;
    QString driveOfFolder(const QString& folder) const override;
    QString failureReason() const override { return m_failure; }

    /// Mounts again every kept mapping whose drive is not in use (at start-up, as the desktop remakes a
    /// user's lasting connections). A mapping that cannot be made now stays kept for the next start.
    /// Returns the number of drives mounted.
    int restoreKept();

    /// "//server/share" of "\\server\share"; empty text for anything else (one server and one share name,
    /// neither empty, no "/" and nothing beginning with "-").
    static QString cifsAddress(const QString& remotePath);
    /// The settings section of the kept mappings and of the account file key.
    static QString keptSection();
    /// The settings key (under "환경설정") naming a cifs credentials file of the account to mount with;
    /// without one the guest account is used.
    static QString credentialsKey();
    /// Why the credentials file at path cannot be used, for the user; empty when it can: an absolute
    /// path with no comma or control character (it becomes one of the mount's options), of a regular
    /// file that the user uid owns and no one else may read or write.
    static QString credentialsFileProblem(const QString& path, uint uid);
    /// Why a mount failed and what to do, for the user, from the exit code of mount.cifs (or of the
    /// time-out around it) and what it wrote: no answer from the server, no such share, no right to
    /// mount, no cifs on this computer, or the program's own words.
    static QString mountFailureReason(int exitCode, const QString& output);

private:
    QString drivesFolder() const;
    bool mounted(const QString& folder) const;
    ProcessLauncher::Captured run(const QStringList& command) const;

    QString m_drivesFolder;
    int m_timeoutSeconds;
    MountCheck m_isMounted;
    QString m_failure;
};
