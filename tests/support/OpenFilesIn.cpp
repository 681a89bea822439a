#include "support/OpenFilesIn.h"

#include <QDir>
#include <QFileInfo>

QStringList OpenFilesIn(const QString& folder)
{
    const QString inside = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    QStringList files;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
        // The link names the file by its path, " (deleted)" added when it has none.
        if (fd.symLinkTarget().startsWith(inside))
            files.append(fd.filePath());
    }
    return files;
}
