#include "core/OwnTempFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <filesystem>
#include <system_error>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString kPrefix = QStringLiteral("equip-");

QString folderOrTemp(const QString& folder)
{
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

/// Whether a process of this id runs (as any user): nothing is removed while it may.
bool running(qint64 pid)
{
#ifdef Q_OS_UNIX
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return true;
    if (::kill(pid_t(pid), 0) == 0)
        return true;
    // Another user's process answers that it may not be signalled.
    return errno != ESRCH;
#else
    Q_UNUSED(pid);
    return true;
#endif
}

/// Whether the entry is a folder or a regular file of the user the program runs as (a link is neither).
bool ownFolderOrFile(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return (S_ISDIR(status.st_mode) || S_ISREG(status.st_mode)) && status.st_uid == ::geteuid();
#else
    Q_UNUSED(path);
    return false;
#endif
}

}  // namespace

namespace OwnTempFiles {

QString nameTemplate(const QString& use, const QString& folder)
{
    return folderOrTemp(folder) + QLatin1Char('/') + kPrefix + use + QLatin1Char('-')
           + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX");
}

int removeLeftBehind(const QString& folder)
{
    static const QRegularExpression name(QStringLiteral("^equip-[a-z]+-([0-9]{1,10})-[A-Za-z0-9]{6}$"));
    const QDir dir(folderOrTemp(folder));
    int removed = 0;
    const QStringList entries =
        dir.entryList({kPrefix + QLatin1Char('*')}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = name.match(entry);
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        const QString path = dir.filePath(entry);
        if (pid == QCoreApplication::applicationPid() || running(pid) || !ownFolderOrFile(path))
            continue;
        // A link inside is removed itself, never followed.
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
        if (!error)
            ++removed;
    }
    return removed;
}

}  // namespace OwnTempFiles
