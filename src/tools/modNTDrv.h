#pragma once
#include <QString>

#include "shell/NetDrive.h"

/// Where drives are mapped. A drive is a label "H:" to "Z:" that stands for a folder; mapping a share to
/// a drive mounts the share on the drive's folder.
class NetDriveMapper {
public:
    virtual ~NetDriveMapper() = default;
    /// True when something is mounted on the drive's folder.
    virtual bool driveInUse(const QString& drive) const = 0;
    /// One attempt to mount the share ("\\server\share") on the drive, with the password (empty: the
    /// configured account) and lasting: the mapping is kept. True when the share is mounted.
    virtual bool addConnection(const QString& drive, const QString& remotePath, const QString& password) = 0;
    /// Unmounts the drive, never forcing (it fails while files are open there), and forgets the kept
    /// mapping. True when nothing is mounted there afterwards and something was before.
    virtual bool cancelConnection(const QString& drive) = 0;
    /// The folder the drive stands for.
    virtual QString folderOfDrive(const QString& drive) const = 0;
    /// The drive whose folder holds the folder, or empty text.
    virtual QString driveOfFolder(const QString& folder) const = 0;
    /// Why the last addConnection failed, for the user, with what to do; empty when not known.
    virtual QString failureReason() const { return {}; }
};

/// Mapping the server's shared program folder to a drive.
namespace modNTDrv {

/// Maps the share to the drive (its first two characters; empty: the first free one from H: to Z:).
/// With bRetry, a failed attempt cancels the drive and tries once more. Returns the drive ("H:"); on
/// failure shows "<drive>드라이브 연결이 실패되었습니다." and on the next line the reason the mapper gave
/// (no icon, the application title) and returns empty text. When no drive is free the message names no
/// drive.
QString ConnectNetDrive(NetDriveMapper& mapper, const QString& sRemotePath, const QString& sPassword, const QString& sDrive,
                        bool bRetry);
/// One connection attempt of the drive's letter.
bool AddNetConnection(NetDriveMapper& mapper, const QString& sDrive, const QString& sRemotePath, const QString& sPassword);
/// Removes the connection of the drive's letter, never forcing.
bool CancelNetConnection(NetDriveMapper& mapper, const QString& sDrive);

}  // namespace modNTDrv

/// The shell's network-drive service over a mapper.
class MappedNetDrive final : public NetDrive {
public:
    explicit MappedNetDrive(NetDriveMapper& mapper) : m_mapper(&mapper) {}
    QString connectNetDrive(const QString& networkPath, const QString& password, const QString& drive, bool retry) override
    {
        return modNTDrv::ConnectNetDrive(*m_mapper, networkPath, password, drive, retry);
    }
    bool cancelNetConnection(const QString& drive) override { return modNTDrv::CancelNetConnection(*m_mapper, drive); }
    QString folderOfDrive(const QString& drive) const override { return m_mapper->folderOfDrive(drive); }
    QString driveOfFolder(const QString& folder) const override { return m_mapper->driveOfFolder(folder); }

private:
    NetDriveMapper* m_mapper;
};
