/*
 * Runs outside programs through QProcess behind a replaceable launcher. The blocking calls of the
 * real launcher differ only in where the output goes and whether a time limit holds; they share
 * runToEnd. The base class builds its capturing and quiet calls on startAndWait, so a launcher
 * that implements that one alone is complete. processLauncher() picks the installed launcher or
 * the real one.
 */
#include "ui/ProcessLauncher.h"

#include <QProcess>

namespace {

ProcessLauncher* g_installed = nullptr;

/// Runs the prepared process to its end, or for timeLimitMs milliseconds (-1: no limit) and then stops
/// it; the output when it was kept.
ProcessLauncher::Captured runToEnd(QProcess& process, const QString& program, const QStringList& arguments,
                                   const QString& workingFolder, int timeLimitMs = -1)
{
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    process.start();
    ProcessLauncher::Captured captured;
    // On failure the defaults are returned: not started, exit code -1, no output.
    if (!process.waitForStarted(-1))
        return captured;
    captured.started = true;
    // waitForFinished also returns false for a process that has already ended, so the state
    // decides whether the time really ran out.
    if (!process.waitForFinished(timeLimitMs) && process.state() != QProcess::NotRunning) {
        captured.timedOut = true;
        process.kill();
        // kill() only asks for the end; this waits until the process is gone, before the caller's
        // QProcess is destroyed.
        process.waitForFinished(-1);
        return captured;
    }
    // A process whose output went elsewhere was opened for writing only: there is nothing to read.
    if (process.isReadable())
        captured.output = QString::fromLocal8Bit(process.readAll());
    // After a crash or a signal the exit code means nothing, so it stays -1.
    if (process.exitStatus() == QProcess::NormalExit)
        captured.exitCode = process.exitCode();
    return captured;
}

}  // namespace

bool QProcessLauncher::startAndWait(const QString& program, const QStringList& arguments, const QString& workingFolder,
                                    WindowMode /*mode*/)
{
    QProcess process;
    // The program's output goes straight to this program's own output channels, so none is
    // collected.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    return runToEnd(process, program, arguments, workingFolder).started;
}

ProcessLauncher::Captured QProcessLauncher::startAndCapture(const QString& program, const QStringList& arguments,
                                                            const QString& workingFolder)
{
    QProcess process;
    // Error output joins standard output in the order written, so one read gets both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    return runToEnd(process, program, arguments, workingFolder);
}

ProcessLauncher::Captured QProcessLauncher::startQuietly(const QString& program, const QStringList& arguments,
                                                         const QString& workingFolder, int timeLimitMs)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return runToEnd(process, program, arguments, workingFolder, timeLimitMs);
}

ProcessLauncher::Captured ProcessLauncher::startAndCapture(const QString& program, const QStringList& arguments,
                                                           const QString& workingFolder)
{
    Captured captured;
    captured.started = startAndWait(program, arguments, workingFolder, WindowMode::Hidden);
    return captured;
}

ProcessLauncher::Captured ProcessLauncher::startQuietly(const QString& program, const QStringList& arguments,
                                                        const QString& workingFolder, int /*timeLimitMs*/)
{
    return startAndCapture(program, arguments, workingFolder);
}

bool ProcessLauncher::startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

ProcessLauncher& processLauncher()
{
    // Made at the first call and kept, so the reference stays good until the program exits.
    static QProcessLauncher real;
    return g_installed ? *g_installed : real;
}

ProcessLauncher* setProcessLauncher(ProcessLauncher* launcher)
{
    // Handing back the previous launcher lets a caller put it back before its own is destroyed.
    ProcessLauncher* previous = g_installed;
    g_installed = launcher;
    return previous;
}
