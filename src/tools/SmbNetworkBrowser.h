#pragma once
#include <QString>

#include "tools/NetResource.h"

/// The network through libsmbclient. The top holds one provider entry whose remote name is the
/// provider text; below it the workgroups ("Domain"), their servers ("Server"), and a server's disk
/// shares ("Share") and printer shares. Hidden shares (names ending in "$") and the IPC share are left
/// out. Every enumeration gives up after the time-out and then counts as refused.
class SmbNetworkBrowser final : public NetworkBrowser {
public:
    /// The provider text by default: the one the server search walks.
    static QString defaultProviderText();

    /// providerText: the remote name of the one provider entry. port 0: the standard ports.
    explicit SmbNetworkBrowser(QString providerText = defaultProviderText(), int timeoutMs = 10000, int port = 0);
    ~SmbNetworkBrowser() override;
    SmbNetworkBrowser(const SmbNetworkBrowser&) = delete;
    SmbNetworkBrowser& operator=(const SmbNetworkBrowser&) = delete;

    std::unique_ptr<NetEnumeration> open(const NetResourceRecord* parent, Kind kind) override;

    /// The smb:// address of an entry's contents: the provider "smb://", a workgroup "smb://NAME", a
    /// server "\\NAME" "smb://NAME". Empty for an entry that holds nothing to enumerate (a share).
    QString urlOf(const NetResourceRecord& entry) const;

private:
    struct Context;
    QString m_provider;
    int m_timeoutMs;
    int m_port;
    Context* m_context = nullptr;
};
