#pragma once
#include <QString>

#include <optional>

/// The platform's per-user secret store (the keyring), where the program keeps what must never stand
/// in clear in a settings file: the password the login window is asked to keep and the database
/// password. Secrets are addressed by a key inside this installation's own namespace.
///
/// The store itself belongs to the user-interface layer (ui/SecretStore.h, over the desktop's keyring);
/// the program installs it at start-up, so that the layers below the windows reach it through here.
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

/// The installed store. Until one is installed there is no store: every call fails, as on a machine
/// without a keyring.
SecretStore& secretStore();
/// Installs a store (not owned); nullptr returns to no store. Returns the previous one.
SecretStore* setSecretStore(SecretStore* store);
