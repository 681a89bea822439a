#pragma once
#include <QString>
#include <QStringList>

/// Starts the outside programs that serve the installation (environment check, backup, reinstall
/// manager). A program always gets an argument list: nothing is ever passed through a shell, so no
/// text from outside can change what runs.
class ProcessLauncher {
public:
    /// How the started program's window is shown.
    enum class WindowMode { Normal, Hidden, Minimised };

    virtual ~ProcessLauncher() = default;
    /// Starts the program with the arguments in the working folder and blocks until it has ended;
    /// there is no time limit. False when the program could not be started (then it returns at once).
    virtual bool startAndWait(const QString& program, const QStringList& arguments, const QString& workingFolder,
                              WindowMode mode) = 0;
    /// Starts the program as a separate process in a normal window and returns without waiting.
    /// False when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder);

    /// How a program run by startAndCapture ended.
    struct Captured {
        bool started = false;
        /// The exit code; -1 when it is not known (not started, ended by a signal, stopped, or not told).
        int exitCode = -1;
        /// What the program wrote to its output and error output.
        QString output;
        /// It had not ended within its time limit and was stopped then.
        bool timedOut = false;
    };
    /// Starts the program hidden and blocks until it has ended, keeping what it writes rather than
    /// passing it on. By default it runs startAndWait and knows no exit code or output.
    virtual Captured startAndCapture(const QString& program, const QStringList& arguments, const QString& workingFolder);
    /// Starts the program hidden with its output thrown away and blocks until it has ended, for at most
    /// timeLimitMs milliseconds: a program still running then is stopped (timedOut). For a program that
    /// starts others in turn, which must not be left holding a pipe to this one (output stays empty).
    /// By default it runs startAndCapture, without a time limit.
    virtual Captured startQuietly(const QString& program, const QStringList& arguments, const QString& workingFolder,
                                  int timeLimitMs);
};

/// The real launcher over QProcess. Window modes have no meaning for the programs of this platform and
/// are accepted as given.
class QProcessLauncher final : public ProcessLauncher {
public:
    bool startAndWait(const QString& program, const QStringList& arguments, const QString& workingFolder,
                      WindowMode mode) override;
    Captured startAndCapture(const QString& program, const QStringList& arguments, const QString& workingFolder) override;
    Captured startQuietly(const QString& program, const QStringList& arguments, const QString& workingFolder,
                          int timeLimitMs) override;
};

/// The installed launcher; the real one until a test installs another.
ProcessLauncher& processLauncher();
/// Installs a launcher (not owned); nullptr returns to the real one. Returns the previous one.
ProcessLauncher* setProcessLauncher(ProcessLauncher* launcher);
