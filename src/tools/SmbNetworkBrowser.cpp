#include "tools/SmbNetworkBrowser.h"

#include <cstring>
#include <libsmbclient.h>

namespace {

/// Every entry of one enumeration, handed out as one page.
class ListedEnumeration final : public NetEnumeration {
public:
    explicit ListedEnumeration(QList<NetResourceRecord> entries) : m_entries(std::move(entries)) {}
    std::optional<QList<NetResourceRecord>> next() override
    {
        // The swap empties m_entries, so the second call returns the empty page that ends the
        // caller's loop.
        QList<NetResourceRecord> page;
        page.swap(m_entries);
        return page;
    }

private:
    QList<NetResourceRecord> m_entries;
};

/// Browsing asks for no account: the guest (anonymous) session lists workgroups, servers and shares.
void anonymousAuth(SMBCCTX*, const char*, const char*, char*, int, char* user, int userLength, char* password,
                   int passwordLength)
{
    // A terminator is written only where the buffer has room for one.
    if (userLength > 0)
        user[0] = '\0';
    if (passwordLength > 0)
        password[0] = '\0';
}

}  // namespace

struct SmbNetworkBrowser::Context {
    SMBCCTX* ctx = nullptr;
};

QString SmbNetworkBrowser::defaultProviderText()
{
    return QStringLiteral("Microsoft Windows 네트워크");
}

SmbNetworkBrowser::SmbNetworkBrowser(QString providerText, int timeoutMs, int port)
    : m_provider(std::move(providerText)), m_timeoutMs(timeoutMs), m_port(port)
{
}

SmbNetworkBrowser::~SmbNetworkBrowser()
{
    // The context exists only once something below the top was opened, and its ctx is null when
    // setting it up failed. The 1 makes the library close what is still open.
    if (m_context) {
        if (m_context->ctx)
            smbc_free_context(m_context->ctx, 1);
        delete m_context;
    }
}

QString SmbNetworkBrowser::urlOf(const NetResourceRecord& entry) const
{
    QString name = entry.remoteName;
    switch (entry.displayType) {
    case NetDisplayType::kNetwork:
        // The name is not used here, so the provider text can be any wording without changing the
        // address.
        return QStringLiteral("smb://");
    case NetDisplayType::kDomain:
        return QStringLiteral("smb://") + name;
    case NetDisplayType::kServer:
        while (name.startsWith(QLatin1Char('\\')))
            name.remove(0, 1);
        return QStringLiteral("smb://") + name;
    default:
        return {};
    }
}

std::unique_ptr<NetEnumeration> SmbNetworkBrowser::open(const NetResourceRecord* parent, Kind kind)
{
    if (!parent) {
        QList<NetResourceRecord> top;
        // Only a disk enumeration shows the provider; a printer enumeration of the top gets an
        // empty list, not a refusal.
        if (kind == Kind::Disk) {
            NetResourceRecord provider;
            provider.scope = 2;
            provider.displayType = NetDisplayType::kNetwork;
            provider.usage = 2;
            provider.remoteName = m_provider;
            provider.provider = m_provider;
            top << provider;
        }
        return std::make_unique<ListedEnumeration>(top);
    }
    const QString url = urlOf(*parent);
    if (url.isEmpty())
        return nullptr;
    // Printers are shared by servers only.
    if (kind == Kind::Printer && parent->displayType != NetDisplayType::kServer)
        return std::make_unique<ListedEnumeration>(QList<NetResourceRecord>{});

    if (!m_context) {
        m_context = new Context;
        m_context->ctx = smbc_new_context();
        if (!m_context->ctx)
            return nullptr;
        // The time-out, port and sign-in options are set before smbc_init_context() puts the
        // context into use.
        smbc_setTimeout(m_context->ctx, m_timeoutMs);
        if (m_port > 0)
            smbc_setPort(m_context->ctx, uint16_t(m_port));
        smbc_setFunctionAuthDataWithContext(m_context->ctx, anonymousAuth);
        smbc_setOptionUseKerberos(m_context->ctx, 0);
        smbc_setOptionFallbackAfterKerberos(m_context->ctx, 1);
        if (!smbc_init_context(m_context->ctx)) {
            smbc_free_context(m_context->ctx, 0);
            m_context->ctx = nullptr;
            return nullptr;
        }
    }
    SMBCCTX* ctx = m_context->ctx;
    // After a failed set-up m_context stays with a null ctx, so later calls are refused here.
    if (!ctx)
        return nullptr;

    const QByteArray address = url.toUtf8();
    SMBCFILE* dir = smbc_getFunctionOpendir(ctx)(ctx, address.constData());
    if (!dir)
        return nullptr;
    QList<NetResourceRecord> entries;
    while (const smbc_dirent* d = smbc_getFunctionReaddir(ctx)(ctx, dir)) {
        // The name is a flexible array: read it up to its end, not as an array of one character.
        const QString name = QString::fromUtf8(static_cast<const char*>(d->name));
        // Name and comment are copied into QStrings, because the entry belongs to the library and
        // is not kept past the next read.
        const QString comment = d->comment ? QString::fromUtf8(d->comment) : QString();
        NetResourceRecord r;
        r.scope = 2;
        r.comment = comment;
        r.provider = m_provider;
        switch (d->smbc_type) {
        case SMBC_WORKGROUP:
            if (kind != Kind::Disk)
                continue;
            r.displayType = NetDisplayType::kDomain;
            r.usage = 2;
            r.remoteName = name;
            break;
        case SMBC_SERVER:
            if (kind != Kind::Disk)
                continue;
            r.displayType = NetDisplayType::kServer;
            r.usage = 2;
            r.remoteName = QStringLiteral("\\\\") + name;
            break;
        case SMBC_FILE_SHARE:
        case SMBC_PRINTER_SHARE: {
            const bool printer = d->smbc_type == SMBC_PRINTER_SHARE;
            // Keeps only the share kind asked for: a disk share under Kind::Printer gives false !=
            // true and is skipped, as is a name such as "C$".
            if (printer != (kind == Kind::Printer) || name.endsWith(QLatin1Char('$')))
                continue;
            r.type = printer ? 2 : 1;
            // Printers get the same display type as disk shares; EnumPrinterShares() relies on it
            // and sets the printer flag itself.
            r.displayType = NetDisplayType::kShare;
            r.usage = 1;
            r.remoteName = QStringLiteral("\\\\") + urlOf(*parent).mid(6) + QLatin1Char('\\') + name;
            break;
        }
        // Other entry types, the IPC share among them, go on to the next entry without being
        // added.
        default:
            continue;
        }
        entries << r;
    }
    smbc_getFunctionClosedir(ctx)(ctx, dir);
    return std::make_unique<ListedEnumeration>(entries);
}
