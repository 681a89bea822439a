/*
 * Keeps one launcher for the process in a function-local static, which exists from its first use
 * whatever the initialisation order.
 */
#include "shell/MainWindowLauncher.h"

namespace {

MainWindowLauncher& installed()
{
    static MainWindowLauncher launcher;
    return launcher;
}

}  // namespace

void setMainWindowLauncher(MainWindowLauncher launcher)
{
    installed() = std::move(launcher);
}

bool hasMainWindowLauncher()
{
    return bool(installed());
}

void ShowMainWindow()
{
    if (installed())
        installed()();
}
