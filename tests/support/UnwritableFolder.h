#pragma once
#include <QFile>
#include <QString>
#include <sys/fsuid.h>
#include <unistd.h>

/// Makes a folder refuse new files while the object lives. The folder loses its write permission; a
/// test run as root (which ignores permissions) checks files as an unprivileged user meanwhile, so the
/// refusal is real either way. `programFolder` is opened for that user to pass through.
class UnwritableFolder {
public:
    UnwritableFolder(const QString& programFolder, const QString& folder) : m_folder(folder)
    {
        QFile::setPermissions(programFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                 | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup
                                          | QFile::ExeGroup);
        if (geteuid() == 0) {
            setfsuid(65534);
            m_droppedUser = true;
        }
    }
    ~UnwritableFolder()
    {
        if (m_droppedUser)
            setfsuid(0);
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    /// True when a new file really cannot be made in the folder.
    bool refusesFiles() const
    {
        QFile probe(m_folder + QStringLiteral("/.probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            return false;
        }
        return true;
    }

private:
    QString m_folder;
    bool m_droppedUser = false;
};
