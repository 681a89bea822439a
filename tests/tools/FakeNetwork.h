#pragma once
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "tools/NetResource.h"
#include "tools/modNTDrv.h"

/// A network for tests: the entries below each remote name ("" is the top), served in pages of a few
/// entries; names listed in `refused` refuse their enumeration until taken out again.
class FakeNetworkBrowser final : public NetworkBrowser {
public:
    static NetResourceRecord entry(int displayType, const QString& remoteName)
    {
        NetResourceRecord r;
        r.scope = 2;
        r.displayType = displayType;
        r.remoteName = remoteName;
        return r;
    }
    /// The one provider at the top; a workgroup below it.
    void provider(const QString& text) { disks[QString()] << entry(NetDisplayType::kNetwork, text); }
    void add(const QString& parent, int displayType, const QString& remoteName)
    {
        disks[parent] << entry(displayType, remoteName);
    }
    void addPrinter(const QString& parent, const QString& remoteName)
    {
        printers[parent] << entry(NetDisplayType::kShare, remoteName);
    }

    std::unique_ptr<NetEnumeration> open(const NetResourceRecord* parent, Kind kind) override
    {
        const QString key = parent ? parent->remoteName : QString();
        opened << (kind == Kind::Disk ? QStringLiteral("disk:") : QStringLiteral("print:")) + key;
        if (refused.contains(key))
            return nullptr;
        return std::make_unique<Paged>(kind == Kind::Disk ? disks.value(key) : printers.value(key), pageSize);
    }

    QHash<QString, QList<NetResourceRecord>> disks;
    QHash<QString, QList<NetResourceRecord>> printers;
    QSet<QString> refused;
    QStringList opened;
    int pageSize = 2;

private:
    class Paged final : public NetEnumeration {
    public:
        Paged(QList<NetResourceRecord> entries, int pageSize) : m_entries(std::move(entries)), m_pageSize(pageSize) {}
        std::optional<QList<NetResourceRecord>> next() override
        {
            QList<NetResourceRecord> page = m_entries.mid(m_at, m_pageSize);
            m_at += int(page.size());
            return page;
        }

    private:
        QList<NetResourceRecord> m_entries;
        int m_pageSize;
        int m_at = 0;
    };
};

/// Drives for tests: which drive holds which share, the shares that can be reached, and the calls made.
class FakeDriveMapper final : public NetDriveMapper {
public:
    bool driveInUse(const QString& drive) const override { return mapped.contains(drive); }
    bool addConnection(const QString& drive, const QString& remotePath, const QString&) override
    {
        calls << QStringLiteral("add %1 %2").arg(drive, remotePath);
        if (mapped.contains(drive) || !reachable.contains(remotePath))
            return false;
        mapped.insert(drive, remotePath);
        return true;
    }
    bool cancelConnection(const QString& drive) override
    {
        calls << QStringLiteral("cancel %1").arg(drive);
        return mapped.remove(drive) > 0;
    }
    QString folderOfDrive(const QString& drive) const override { return QStringLiteral("/drives/") + drive.left(1); }
    QString driveOfFolder(const QString& folder) const override
    {
        return folder.startsWith(QLatin1String("/drives/")) ? folder.mid(8, 1) + QLatin1Char(':') : QString();
    }
    QString failureReason() const override { return reason; }

    QHash<QString, QString> mapped;
    QSet<QString> reachable;
    QStringList calls;
    /// The reason a failed connection gives.
    QString reason;
};
