#pragma once
#include <QString>

#include "core/SecretStore.h"

/// The keyring of the desktop session through QtKeychain (the Secret Service, KWallet, the Windows
/// credential store), under the service name given. Never falls back to a file in the clear: where no
/// keyring is available every call fails. The program installs one (setSecretStore) at start-up, under
/// a service name of its own installation, so two program folders keep their secrets apart.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service) : m_service(std::move(service)) {}
    std::optional<QString> readSecret(const QString& key) override;
    bool writeSecret(const QString& key, const QString& secret) override;
    bool deleteSecret(const QString& key) override;
    const QString& service() const { return m_service; }

private:
    QString m_service;
};
