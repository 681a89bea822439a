/*
 * Keeps settings in INI files, one per application name, under a root folder that is either set or
 * worked out from the program folder. Every read and write opens its own QSettings through open()
 * and finds the stored spelling of section and key with findName(). The root is looked up again at
 * each call, so setRoot() or openForInstallation() has to come before the settings meant for that
 * folder are used.
 */
#include "core/SettingsStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "core/ProgramFolder.h"

#include <memory>

namespace {

// Empty while no root was set; root() then works one out.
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
    // To QSettings "a/b" would be key b in group a. The look-alike characters keep it one name,
    // and GetSettingKeys turns them back.
    name.replace(QLatin1Char('/'), QChar(0x2215));
    name.replace(QLatin1Char('\\'), QChar(0x2216));
    return name;
}

// Gives the spelling already stored, so that saving "apppath" overwrites "AppPath" instead of
// adding a second entry. With no match the escaped name comes back, fit for a new one.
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
        return installationRoot(ProgramFolder::path());
    return rootFolder();
}

QString defaultBase()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/EquipCenter");
}

QString installationName(const QString& programFolder)
{
    const QFileInfo info(programFolder);
    // canonicalFilePath resolves links but gives nothing for a missing folder, so that one goes by
    // its cleaned absolute path.
    QString full = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    if (full.isEmpty())
        full = QDir::cleanPath(info.absoluteFilePath());
    const QByteArray digest = QCryptographicHash::hash(full.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    // The folder's own name makes the store recognisable; only letters, digits, '-', '_' and '.' keep.
    QString name;
    for (const QChar c : QFileInfo(full).fileName()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.'))
            name.append(c);
    }
    // The name is empty for a root folder such as "/". A leading dot would hide the folder on
    // Unix: ".app" becomes "_.app".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_'));
    // At most 40 + 1 + 16 = 57 characters. The digest is of the full path, so cutting or filtering
    // the name does not make two folders one.
    return name.left(40) + QLatin1Char('-') + QString::fromLatin1(digest);
}

QString installationRoot(const QString& programFolder, const QString& base)
{
    return base + QStringLiteral("/installations/") + installationName(programFolder);
}

void openForInstallation(const QString& programFolder, const QString& appName, const QString& base)
{
    const QString target = installationRoot(programFolder, base);
    setRoot(target);
    // An existing folder means the store was already in use. open() creates the root folder even
    // for a read, so a setting read from this root before this call would keep the earlier
    // settings from being moved.
    if (QFileInfo::exists(target))
        return;
    const QDir shared(base + QStringLiteral("/settings"));
    const QString sharedTitleFile = shared.filePath(appName + QStringLiteral(".ini"));
    if (!QFileInfo(sharedTitleFile).isFile())
        return;
    {
        // The block closes this QSettings before its file is moved below.
        QSettings earlier(sharedTitleFile, QSettings::IniFormat);
        const QString group = findName(earlier.childGroups(), QStringLiteral("Config"));
        earlier.beginGroup(group);
        const QString appPath = earlier.value(findName(earlier.childKeys(), QStringLiteral("AppPath"))).toString();
        if (appPath.isEmpty() || installationName(appPath) != installationName(programFolder))
            return;
    }
    // Moved, not copied: nothing reads the shared folder any more, and what it holds (a database
    // password in clear among it) must not stay behind where every installation once looked.
    QDir().mkpath(target);
    for (const QFileInfo& file : shared.entryInfoList({QStringLiteral("*.ini")}, QDir::Files)) {
        const QString destination = QDir(target).filePath(file.fileName());
        // Neither rename nor copy overwrites an existing file. The source is removed only once a
        // copy has succeeded.
        if (!QFile::rename(file.filePath(), destination) && QFile::copy(file.filePath(), destination))
            QFile::remove(file.filePath());
    }
}

}  // namespace SettingsStore

QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& defaultValue)
{
    auto s = open(appName);
    const QString group = findName(s->childGroups(), section);
    s->beginGroup(group);
    const QString k = findName(s->childKeys(), key);
    const QVariant v = s->value(k);
    // An entry stored as empty text is valid and gives "", not the default.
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

void SaveSettings(const QString& appName, const QString& section, const QList<QPair<QString, QString>>& values)
{
    auto s = open(appName);
    const QString group = findName(s->childGroups(), section);
    s->beginGroup(group);
    QStringList stored = s->childKeys();
    for (const auto& [key, value] : values) {
        const QString name = findName(stored, key);
        // A new name joins the list so that a later pair differing only in case, "Path" then
        // "PATH", lands on the same entry and the last value wins.
        if (!stored.contains(name))
            stored.append(name);
        s->setValue(name, value);
    }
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
