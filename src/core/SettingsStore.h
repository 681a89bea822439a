#pragma once
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

/// The per-user settings store: values addressed by application name, section and key, as the
/// registry holds them. Section and key names are compared without regard to case.
/// Each application name is one file under the store's root folder. Each installation (program
/// folder) has a root folder of its own, so two program folders on one machine never share a stored
/// database path, users or anything else.

/// Reads a value; a value that was never written reads as the given default.
QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& defaultValue = {});
/// Writes a value (and makes it visible to other processes at once).
void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value);
/// Writes several values of one section at once (one write of the store, so that a dialog that saves
/// many choices does not rewrite it for each).
void SaveSettings(const QString& appName, const QString& section, const QList<QPair<QString, QString>>& values);
/// Deletes one key, or the whole section when the key is empty. Missing names are no failure.
void DeleteSetting(const QString& appName, const QString& section, const QString& key = {});
/// The keys of one section (as stored).
QStringList GetSettingKeys(const QString& appName, const QString& section);

namespace SettingsStore {
/// Moves the store to another root folder (tests put it under a temporary folder).
void setRoot(const QString& folder);
/// The root folder: the one set, else the installation folder of the current program folder.
QString root();

/// The per-user configuration folder that holds the settings of every installation.
QString defaultBase();
/// The name of an installation's settings folder: the program folder's own name and a digest of its
/// full path (the same folder reached through a link is one installation).
QString installationName(const QString& programFolder);
/// The root folder of an installation's settings: base/"installations"/installationName.
QString installationRoot(const QString& programFolder, const QString& base = defaultBase());
/// Opens the store of the installation in the program folder (setRoot). The first time, when the one
/// folder that earlier versions shared between all installations (base/"settings") holds the settings
/// of this installation -- its appName / "Config" / "AppPath" names this program folder --, they are
/// moved over, so an existing installation keeps its database path, password and choices; the
/// settings of another installation are never taken.
void openForInstallation(const QString& programFolder, const QString& appName, const QString& base = defaultBase());
}  // namespace SettingsStore
