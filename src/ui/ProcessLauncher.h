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
};

/// The real launcher over QProcess. Window modes have no meaning for the programs of this platform and
/// are accepted as given.
class QProcessLauncher final : public ProcessLauncher {
public:
    bool startAndWait(const QString& program, const QStringList& arguments, const QString& workingFolder,
                      WindowMode mode) override;
};

/// The installed launcher; the real one until a test installs another.
ProcessLauncher& processLauncher();
/// Installs a launcher (not owned); nullptr returns to the real one. Returns the previous one.
ProcessLauncher* setProcessLauncher(ProcessLauncher* launcher);
