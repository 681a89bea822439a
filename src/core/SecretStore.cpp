#include "core/SecretStore.h"

namespace {

/// A machine without a keyring: nothing can be kept or read.
class NoSecretStore final : public SecretStore {
public:
    std::optional<QString> readSecret(const QString&) override { return std::nullopt; }
    bool writeSecret(const QString&, const QString&) override { return false; }
    bool deleteSecret(const QString&) override { return false; }
};

SecretStore* g_installed = nullptr;

}  // namespace

SecretStore& secretStore()
{
    if (g_installed)
        return *g_installed;
    static NoSecretStore none;
    return none;
}

SecretStore* setSecretStore(SecretStore* store)
{
    SecretStore* previous = g_installed;
    g_installed = store;
    return previous;
}
