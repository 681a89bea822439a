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

ProcessLauncher::Captured QProcessLauncher::startAndCapture(const QString& program, const QStringList& arguments,
                                                            const QString& workingFolder)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    Captured captured;
    if (!process.waitForStarted(-1))
        return captured;
    captured.started = true;
    process.waitForFinished(-1);
    captured.output = QString::fromLocal8Bit(process.readAll());
    if (process.exitStatus() == QProcess::NormalExit)
        captured.exitCode = process.exitCode();
    return captured;
}

ProcessLauncher::Captured ProcessLauncher::startAndCapture(const QString& program, const QStringList& arguments,
                                                           const QString& workingFolder)
{
    Captured captured;
    captured.started = startAndWait(program, arguments, workingFolder, WindowMode::Hidden);
    return captured;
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
