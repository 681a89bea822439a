/*
 * Builds a tree of network resources on demand from what a NetworkBrowser enumerates. Children()
 * runs EnumChildren() until a disk enumeration has opened; each record becomes a NetResource on
 * the same browser, and EnumPrinterShares() then adds printers to the same collection.
 * NetResources owns the children and finds them by case-folded remote name. Resources only point
 * to the browser, so it must outlive them.
 */
#include "tools/NetResource.h"

NetResources::~NetResources() = default;

NetResource* NetResources::Item(const QString& key) const
{
    return m_byKey.value(key.toCaseFolded(), nullptr);
}

NetResource* NetResources::Item(int position) const
{
    if (position < 0 || position >= Count())
        return nullptr;
    return m_items[size_t(position)].get();
}

NetResource* NetResources::AddResource(std::unique_ptr<NetResource> resource)
{
    const QString key = resource->RemoteName().toCaseFolded();
    if (m_byKey.contains(key))
        return nullptr;
    NetResource* added = resource.get();
    // The vector owns the resource and m_byKey borrows its address, which stays valid when the
    // vector grows because only the unique_ptr moves.
    m_items.push_back(std::move(resource));
    m_byKey.insert(key, added);
    return added;
}

NetResource::NetResource(NetworkBrowser& browser) : m_browser(&browser) {}

NetResource::~NetResource() = default;

void NetResource::SetResourceData(const NetResourceRecord& record)
{
    m_record = record;
    m_root = false;
}

NetResources& NetResource::Children()
{
    if (!m_loaded || !m_children)
        EnumChildren();
    return *m_children;
}

int NetResource::ResourceType() const
{
    return m_printer ? kPrinterResourceType : m_record.displayType;
}

QString NetResource::ResourceTypeName() const
{
    if (m_printer)
        return QStringLiteral("Printer");
    // The display type is the index, so the order must match NetDisplayType: 3 gives "Share", 6
    // gives "Network".
    static const char* const kNames[] = {"Generic", "Domain", "Server",    "Share",     "File",  "Group",
                                         "Network", "Root",   "AdminShare", "Directory", "Tree", "NDSContainer"};
    const int type = m_record.displayType;
    if (type < 0 || type >= int(std::size(kNames)))
        return {};
    return QString::fromLatin1(kNames[type]);
}

QString NetResource::ShortName() const
{
    const QString& name = m_record.remoteName;
    // In "\\NAS\Daten" the last backslash is at 5, so mid(6) gives "Daten"; with none, -1 + 1
    // keeps the whole name.
    return name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
}

void NetResource::EnumChildren()
{
    // Made before the browser is asked, so that Children() has a collection to return even when
    // open() refuses.
    m_children = std::make_unique<NetResources>();
    std::unique_ptr<NetEnumeration> e = m_browser->open(m_root ? nullptr : &m_record, NetworkBrowser::Kind::Disk);
    if (!e)
        return;
    for (;;) {
        const std::optional<QList<NetResourceRecord>> page = e->next();
        if (!page || page->isEmpty())
            break;
        for (const NetResourceRecord& entry : *page) {
            auto child = std::make_unique<NetResource>(*m_browser);
            child->SetResourceData(entry);
            m_children->AddResource(std::move(child));
        }
    }
    // Runs after the disk shares, so AddResource() drops a printer whose remote name is already
    // taken. A refused printer enumeration still leaves the resource loaded.
    EnumPrinterShares();
    m_loaded = true;
}

void NetResource::EnumPrinterShares()
{
    std::unique_ptr<NetEnumeration> e = m_browser->open(m_root ? nullptr : &m_record, NetworkBrowser::Kind::Printer);
    if (!e)
        return;
    for (;;) {
        const std::optional<QList<NetResourceRecord>> page = e->next();
        if (!page || page->isEmpty())
            break;
        for (NetResourceRecord entry : *page) {
            if (entry.displayType != NetDisplayType::kShare)
                continue;
            auto child = std::make_unique<NetResource>(*m_browser);
            child->SetResourceData(entry);
            child->SetPrinterFlag();
            m_children->AddResource(std::move(child));
        }
    }
}
