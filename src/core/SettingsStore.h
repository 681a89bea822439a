#pragma once
#include <QString>
#include <QStringList>

/// The per-user settings store: values addressed by application name, section and key, as the
/// registry holds them. Section and key names are compared without regard to case.
/// Each application name is one file under the store's root folder.

/// Reads a value; a value that was never written reads as the given default.
QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& defaultValue = {});
/// Writes a value (and makes it visible to other processes at once).
void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value);
/// Deletes one key, or the whole section when the key is empty. Missing names are no failure.
void DeleteSetting(const QString& appName, const QString& section, const QString& key = {});
/// The keys of one section (as stored).
QStringList GetSettingKeys(const QString& appName, const QString& section);

namespace SettingsStore {
/// Moves the store to another root folder (tests put it under a temporary folder).
void setRoot(const QString& folder);
/// The root folder: by default the per-user configuration folder of the program.
QString root();
}  // namespace SettingsStore
