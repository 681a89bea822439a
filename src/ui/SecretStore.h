#pragma once
#include <QString>

#include <optional>

/// The platform's per-user secret store (the keyring), where the login window keeps the password it is
/// asked to keep. Secrets are addressed by a key inside the application's own namespace.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    /// The secret kept under the key; nullopt when there is none or the store cannot be reached.
    virtual std::optional<QString> readSecret(const QString& key) = 0;
    /// Keeps the secret under the key. False when the store cannot be reached: nothing is kept then.
    virtual bool writeSecret(const QString& key, const QString& secret) = 0;
    /// Removes the key's secret; a missing one is no failure. False when the store cannot be reached.
    virtual bool deleteSecret(const QString& key) = 0;
};

/// The keyring of the desktop session through QtKeychain (the Secret Service, KWallet, the Windows
/// credential store), under the service name given. Never falls back to a file in the clear: where no
/// keyring is available every call fails.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service) : m_service(std::move(service)) {}
    std::optional<QString> readSecret(const QString& key) override;
    bool writeSecret(const QString& key, const QString& secret) override;
    bool deleteSecret(const QString& key) override;

private:
    QString m_service;
};

/// The installed store; the keyring under the application title until a test installs another.
SecretStore& secretStore();
/// Installs a store (not owned); nullptr returns to the keyring. Returns the previous one.
SecretStore* setSecretStore(SecretStore* store);
