#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

/// One entry of the network as an enumeration gives it: scope, type, display type and usage, and the
/// local name, remote name, comment and provider (an absent name is the empty text).
struct NetResourceRecord {
    int scope = 0;
    int type = 0;
    int displayType = 0;
    int usage = 0;
    QString localName;
    QString remoteName;
    QString comment;
    QString provider;
};

/// Display types of network entries.
namespace NetDisplayType {
inline constexpr int kGeneric = 0;
inline constexpr int kDomain = 1;
inline constexpr int kServer = 2;
inline constexpr int kShare = 3;
inline constexpr int kNetwork = 6;
}  // namespace NetDisplayType

/// The resource type of a shared printer.
inline constexpr int kPrinterResourceType = 255;

/// An enumeration opened below one network entry. Entries come in pages.
class NetEnumeration {
public:
    virtual ~NetEnumeration() = default;
    /// The next page of entries; an empty page ends the enumeration, and so does nullopt (a failure or
    /// no answer within the time-out) after which the entries read so far stay.
    virtual std::optional<QList<NetResourceRecord>> next() = 0;
};

/// The network as a browser sees it: the top holds the network provider, a provider the workgroups and
/// domains, these the servers, a server its disk and printer shares.
class NetworkBrowser {
public:
    enum class Kind { Disk, Printer };
    virtual ~NetworkBrowser() = default;
    /// Opens an enumeration of the disk resources, or of the printer shares, below the entry (nullptr:
    /// the top of the network). nullptr when the network refuses, or gives no answer within the browser's
    /// time-out, or the entry is no container.
    virtual std::unique_ptr<NetEnumeration> open(const NetResourceRecord* parent, Kind kind) = 0;
};

class NetResource;

/// The resources below one resource, keyed by their remote names (without regard to case, as share
/// and server names are), in the order of addition.
class NetResources {
public:
    NetResources() = default;
    NetResources(const NetResources&) = delete;
    NetResources& operator=(const NetResources&) = delete;
    ~NetResources();

    /// The element of that remote name; nullptr when there is none.
    NetResource* Item(const QString& key) const;
    /// The element at the position (from 0); nullptr outside the collection.
    NetResource* Item(int position) const;
    int Count() const { return int(m_items.size()); }
    /// Adds the resource under its remote name and returns it. A remote name already in the collection
    /// is not added a second time: the resource is dropped and nullptr returned.
    NetResource* AddResource(std::unique_ptr<NetResource> resource);

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<NetResource>> m_items;
    QHash<QString, NetResource*> m_byKey;
};

/// One resource of the network whose children are enumerated through the browser on first access.
/// A resource made with the browser alone stands for the top of the network.
class NetResource {
public:
    explicit NetResource(NetworkBrowser& browser);
    NetResource(const NetResource&) = delete;
    NetResource& operator=(const NetResource&) = delete;
    ~NetResource();

    /// The resources below this one. Enumerated on the first access, and on every access while no
    /// enumeration has succeeded yet: a refused enumeration leaves the collection empty and is tried again.
    NetResources& Children();
    QString RemoteName() const { return m_record.remoteName; }
    /// 255 for a shared printer, otherwise the display type.
    int ResourceType() const;
    /// "Generic", "Domain", "Server", "Share", ... ; "Printer" for a shared printer; empty text for an
    /// unknown display type.
    QString ResourceTypeName() const;
    /// The part of the remote name after its last backslash; the whole name when it holds none.
    QString ShortName() const;
    const NetResourceRecord& record() const { return m_record; }
    bool isRoot() const { return m_root; }
    bool isLoaded() const { return m_loaded; }

    /// Stores the entry into the resource, which no longer stands for the top of the network.
    void SetResourceData(const NetResourceRecord& record);
    void SetPrinterFlag() { m_printer = true; }

private:
    void EnumChildren();
    void EnumPrinterShares();

    NetworkBrowser* m_browser;
    NetResourceRecord m_record;
    bool m_root = true;
    bool m_printer = false;
    bool m_loaded = false;
    std::unique_ptr<NetResources> m_children;
};
