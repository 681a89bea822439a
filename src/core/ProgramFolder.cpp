/*
 * Picks the program folder from ranked sources and keeps it in one process-wide string from which
 * the other paths are built. resolve() only computes and returns a folder; set() must store it
 * before filePath(), dbsFolder() and ensureFolder() give paths below it.
 */
#include "core/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

QString& currentFolder()
{
    static QString folder;
    return folder;
}

QString clean(const QString& folder)
{
    QString p = QDir::cleanPath(QDir(folder).absolutePath());
    // The size check keeps the root "/" from becoming empty.
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

bool isWritableFolder(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // Permission bits do not tell the whole story (read-only mounts): try to create a file.
    QTemporaryFile probe(folder + QStringLiteral("/.write-probe-XXXXXX"));
    // The probe file is deleted when the object goes out of scope.
    return probe.open();
}

}  // namespace

namespace ProgramFolder {

QString resolve(const QStringList& arguments, const QString& environmentValue, const QString& executableFolder)
{
    const QString option = QString::fromLatin1(kOption);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a.startsWith(option + QLatin1Char('=')))
            return clean(a.mid(option.size() + 1));
        // An option standing last has no value and is passed over, so the next source decides.
        if (a == option && i + 1 < arguments.size())
            return clean(arguments.at(i + 1));
    }
    if (!environmentValue.isEmpty())
        return clean(environmentValue);
    if (isWritableFolder(executableFolder))
        return clean(executableFolder);
    return clean(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/EquipCenter"));
}

void set(const QString& folder)
{
    // clean("") would yield the working directory, so an empty folder is stored as empty.
    currentFolder() = folder.isEmpty() ? QString() : clean(folder);
}

QString path()
{
    return currentFolder();
}

QString filePath(const QString& relative)
{
    return QDir(currentFolder()).filePath(relative);
}

QString dbsFolder()
{
    return filePath(QString::fromLatin1(kDbFolderName));
}

QString ensureFolder(const QString& relative)
{
    const QString p = filePath(relative);
    QDir().mkpath(p);
    return p;
}

}  // namespace ProgramFolder
