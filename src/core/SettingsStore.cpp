#include "core/SettingsStore.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace {

QString& rootFolder()
{
    static QString folder;
    return folder;
}

QString fileFor(const QString& appName)
{
    QString name = appName.isEmpty() ? QStringLiteral("_") : appName;
    // An application name is a name, never a path.
    for (QChar& c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0))
            c = QLatin1Char('_');
    }
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name = QLatin1Char('_') + name;
    return QDir(SettingsStore::root()).filePath(name + QStringLiteral(".ini"));
}

std::unique_ptr<QSettings> open(const QString& appName)
{
    QDir().mkpath(SettingsStore::root());
    return std::make_unique<QSettings>(fileFor(appName), QSettings::IniFormat);
}

// Section and key separators of QSettings would split a name; registry names may hold them.
QString escapeName(QString name)
{
    name.replace(QLatin1Char('/'), QChar(0x2215));
    name.replace(QLatin1Char('\\'), QChar(0x2216));
    return name;
}

QString findName(const QStringList& stored, const QString& wanted)
{
    const QString escaped = escapeName(wanted);
    for (const QString& s : stored) {
        if (s.compare(escaped, Qt::CaseInsensitive) == 0)
            return s;
    }
    return escaped;
}

}  // namespace

namespace SettingsStore {

void setRoot(const QString& folder)
{
    rootFolder() = folder;
}

QString root()
{
    if (rootFolder().isEmpty())
        rootFolder() = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/EquipCenter/settings");
    return rootFolder();
}

}  // namespace SettingsStore

QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& defaultValue)
{
    auto s = open(appName);
    const QString group = findName(s->childGroups(), section);
    s->beginGroup(group);
    const QString k = findName(s->childKeys(), key);
    const QVariant v = s->value(k);
    return v.isValid() ? v.toString() : defaultValue;
}

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value)
{
    auto s = open(appName);
    const QString group = findName(s->childGroups(), section);
    s->beginGroup(group);
    s->setValue(findName(s->childKeys(), key), value);
    s->endGroup();
    s->sync();
}

void DeleteSetting(const QString& appName, const QString& section, const QString& key)
{
    auto s = open(appName);
    const QString group = findName(s->childGroups(), section);
    if (key.isEmpty()) {
        s->remove(group);
    } else {
        s->beginGroup(group);
        s->remove(findName(s->childKeys(), key));
        s->endGroup();
    }
    s->sync();
}

QStringList GetSettingKeys(const QString& appName, const QString& section)
{
    auto s = open(appName);
    s->beginGroup(findName(s->childGroups(), section));
    QStringList keys = s->childKeys();
    for (QString& k : keys) {
        k.replace(QChar(0x2215), QLatin1Char('/'));
        k.replace(QChar(0x2216), QLatin1Char('\\'));
    }
    return keys;
}
