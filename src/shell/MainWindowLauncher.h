#pragma once
#include <functional>

/// The hand-over from the login to the main window. The main window installs its launcher; after a
/// successful login, the login window calls ShowMainWindow, which opens the main window with the login
/// state complete. From then on the main window owns the rest of the run (its release runs DestroyApp).
using MainWindowLauncher = std::function<void()>;

/// Installs the launcher; an empty one removes it.
void setMainWindowLauncher(MainWindowLauncher launcher);
/// True when a launcher is installed.
bool hasMainWindowLauncher();
/// Runs the installed launcher; without one it does nothing and the run ends with the login window.
void ShowMainWindow();
