#include "ui/ProcessLauncher.h"

#include <QProcess>

namespace {

ProcessLauncher* g_installed = nullptr;

/// Runs the prepared process to its end; the output when it was kept.
ProcessLauncher::Captured runToEnd(QProcess& process, const QString& program, const QStringList& arguments,
                                   const QString& workingFolder)
{
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    process.start();
    ProcessLauncher::Captured captured;
    if (!process.waitForStarted(-1))
        return captured;
    captured.started = true;
    process.waitForFinished(-1);
    captured.output = QString::fromLocal8Bit(process.readAll());
    if (process.exitStatus() == QProcess::NormalExit)
        captured.exitCode = process.exitCode();
    return captured;
}

}  // namespace

bool QProcessLauncher::startAndWait(const QString& program, const QStringList& arguments, const QString& workingFolder,
                                    WindowMode /*mode*/)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    return runToEnd(process, program, arguments, workingFolder).started;
}

ProcessLauncher::Captured QProcessLauncher::startAndCapture(const QString& program, const QStringList& arguments,
                                                            const QString& workingFolder)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    return runToEnd(process, program, arguments, workingFolder);
}

ProcessLauncher::Captured QProcessLauncher::startQuietly(const QString& program, const QStringList& arguments,
                                                         const QString& workingFolder)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return runToEnd(process, program, arguments, workingFolder);
}

ProcessLauncher::Captured ProcessLauncher::startAndCapture(const QString& program, const QStringList& arguments,
                                                           const QString& workingFolder)
{
    Captured captured;
    captured.started = startAndWait(program, arguments, workingFolder, WindowMode::Hidden);
    return captured;
}

ProcessLauncher::Captured ProcessLauncher::startQuietly(const QString& program, const QStringList& arguments,
                                                        const QString& workingFolder)
{
    return startAndCapture(program, arguments, workingFolder);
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
