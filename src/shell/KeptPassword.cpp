/*
 * Keeps the login password in the secret store, while the passwd setting holds only a marker that
 * it is there. Both are changed together in write.
 */
#include "shell/KeptPassword.h"

#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "core/Base64Text.h"
#include "ui/SecretStore.h"

namespace {

const QString kSection = QStringLiteral("Config");
const QString kKey = QStringLiteral("passwd");

QString marker()
{
    return QString::fromLatin1(KeptPassword::kKeyringMarker);
}

}  // namespace

namespace KeptPassword {

QString read()
{
    const QString stored = GetSetting(g_sAppTitle, kSection, kKey, {});
    if (stored.isEmpty())
        return {};
    if (stored == marker())
        return secretStore().readSecret(kKey).value_or(QString());
    // Any other text is decoded and passed to write, so the next read finds the marker if the
    // store accepted it.
    const QString password = DecodeStr(stored);
    if (!password.isEmpty())
        write(password);
    return password;
}

void write(const QString& password)
{
    if (password.isEmpty()) {
        secretStore().deleteSecret(kKey);
        SaveSetting(g_sAppTitle, kSection, kKey, QString());
        return;
    }
    const bool kept = secretStore().writeSecret(kKey, password);
    // If the store refuses, the setting is emptied and the password is not kept.
    SaveSetting(g_sAppTitle, kSection, kKey, kept ? marker() : QString());
}

}  // namespace KeptPassword
