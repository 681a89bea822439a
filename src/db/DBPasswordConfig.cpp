#include "db/DBPasswordConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/AppState.h"
#include "core/SecretStore.h"
#include "core/SettingsStore.h"

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString S(const char* text)
{
    return QString::fromLatin1(text);
}

QString readUserFile()
{
    QFile file(DBPasswordConfig::userFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Tighten a file that was made readable to others by hand.
    if ((file.permissions() & ~(kOwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        file.setPermissions(kOwnerOnly);
    return QString::fromUtf8(file.readAll());
}

bool writeUserFile(const QString& password)
{
    const QString path = DBPasswordConfig::userFilePath();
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

namespace DBPasswordConfig {

QString userFilePath()
{
    return QDir(SettingsStore::root()).filePath(QStringLiteral("DBPassword.secret"));
}

QString read()
{
    const QString stored = GetSetting(g_sAppTitle, S(kSection), S(kKey), QString());
    if (stored.isEmpty())
        return {};
    if (stored == S(kInSecretStore))
        return secretStore().readSecret(S(kSecretKey)).value_or(QString());
    if (stored == S(kInUserFile))
        return readUserFile();

    // Written in clear: move it to where it belongs.
    if (secretStore().writeSecret(S(kSecretKey), stored)) {
        SaveSetting(g_sAppTitle, S(kSection), S(kKey), S(kInSecretStore));
        QFile::remove(userFilePath());
    } else if (writeUserFile(stored)) {
        SaveSetting(g_sAppTitle, S(kSection), S(kKey), S(kInUserFile));
    }
    return stored;
}

}  // namespace DBPasswordConfig
