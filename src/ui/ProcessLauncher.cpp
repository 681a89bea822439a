#include "ui/ProcessLauncher.h"

#include <QProcess>

namespace {

ProcessLauncher* g_installed = nullptr;

}  // namespace

bool QProcessLauncher::startAndWait(const QString& program, const QStringList& arguments, const QString& workingFolder,
                                    WindowMode /*mode*/)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    return true;
}

bool ProcessLauncher::startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

ProcessLauncher& processLauncher()
{
    static QProcessLauncher real;
    return g_installed ? *g_installed : real;
}

ProcessLauncher* setProcessLauncher(ProcessLauncher* launcher)
{
    ProcessLauncher* previous = g_installed;
    g_installed = launcher;
    return previous;
}
