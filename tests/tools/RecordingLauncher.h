/*
 * Takes the place of the program's process launcher during a test: both ways of starting append to
 * one list, told apart by `detached`, and answer with `startable`. Construction swaps it in and
 * destruction puts the previous launcher back, so nested instances must end in reverse order.
 */
#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "ui/ProcessLauncher.h"

/// A process launcher that records the programs started and starts nothing; installed while it lives.
class RecordingLauncher final : public ProcessLauncher {
public:
    struct Call {
        QString program;
        QStringList arguments;
        QString workingFolder;
        bool detached = false;
    };
    RecordingLauncher() { m_previous = setProcessLauncher(this); }
    ~RecordingLauncher() override { setProcessLauncher(m_previous); }

    bool startAndWait(const QString& program, const QStringList& arguments, const QString& workingFolder,
                      WindowMode) override
    {
        // Recorded before the answer is given, so an attempt that fails because `startable` is
        // false still counts.
        calls.push_back({program, arguments, workingFolder, false});
        return startable;
    }
    bool startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder) override
    {
        calls.push_back({program, arguments, workingFolder, true});
        return startable;
    }

    std::vector<Call> calls;
    bool startable = true;

private:
    ProcessLauncher* m_previous = nullptr;
};
