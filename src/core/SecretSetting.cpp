#include "core/SecretSetting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/AppState.h"
#include "core/SecretStore.h"
#include "core/SettingsStore.h"

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString marker(const char* text)
{
    return QString::fromLatin1(text);
}

QString readUserFile(const QString& key)
{
    QFile file(SecretSetting::userFilePath(key));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Tighten a file that was made readable to others by hand.
    if ((file.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        file.setPermissions(kOwnerOnly);
    return QString::fromUtf8(file.readAll());
}

bool writeUserFile(const QString& key, const QString& password)
{
    const QString path = SecretSetting::userFilePath(key);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Made owner-only before the secret goes in; an existing file is tightened the same way.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnly))
        return false;
    if (!file.setPermissions(kOwnerOnly))
        return false;
    const QByteArray bytes = password.toUtf8();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

}  // namespace

namespace SecretSetting {

QString userFilePath(const QString& key)
{
    return QDir(SettingsStore::root()).filePath(key + QStringLiteral(".secret"));
}

QString read(const QString& section, const QString& key, EmptyEntry empty)
{
    const QString stored = GetSetting(g_sAppTitle, section, key, QString());
    if (stored.isEmpty()) {
        if (empty == EmptyEntry::MaybeInSecretStore) {
            if (const std::optional<QString> kept = secretStore().readSecret(key); kept && !kept->isEmpty()) {
                SaveSetting(g_sAppTitle, section, key, marker(kInSecretStore));
                return *kept;
            }
        }
        return {};
    }
    if (stored == marker(kInSecretStore))
        return secretStore().readSecret(key).value_or(QString());
    if (stored == marker(kInUserFile))
        return readUserFile(key);
    // Written in clear: move it to where it belongs.
    write(section, key, stored);
    return stored;
}

bool write(const QString& section, const QString& key, const QString& password)
{
    if (password.isEmpty()) {
        secretStore().deleteSecret(key);
        QFile::remove(userFilePath(key));
        DeleteSetting(g_sAppTitle, section, key);
        return true;
    }
    if (secretStore().writeSecret(key, password)) {
        SaveSetting(g_sAppTitle, section, key, marker(kInSecretStore));
        QFile::remove(userFilePath(key));
        return true;
    }
    if (writeUserFile(key, password)) {
        SaveSetting(g_sAppTitle, section, key, marker(kInUserFile));
        return true;
    }
    QFile::remove(userFilePath(key));
    const QString stored = GetSetting(g_sAppTitle, section, key, QString());
    if (stored == marker(kInSecretStore) || stored == marker(kInUserFile))
        DeleteSetting(g_sAppTitle, section, key);
    return false;
}

}  // namespace SecretSetting
