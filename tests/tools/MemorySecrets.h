/*
 * Keeps secrets in a public hash, which a test can fill or inspect directly; writing and deleting
 * report success even when the key was already there or absent.
 */
#pragma once
#include <QHash>
#include <QString>

#include "core/SecretStore.h"

/// A secret store held in memory, standing for the desktop's keyring.
class MemorySecrets final : public SecretStore {
public:
    std::optional<QString> readSecret(const QString& key) override
    {
        // Asking contains() first keeps a stored empty secret apart from an absent key, since
        // value() gives an empty string for both.
        return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
    }
    bool writeSecret(const QString& key, const QString& secret) override
    {
        values.insert(key, secret);
        return true;
    }
    bool deleteSecret(const QString& key) override
    {
        values.remove(key);
        return true;
    }
    QHash<QString, QString> values;
};
