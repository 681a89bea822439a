#pragma once

/// Installs the maintenance tools behind the main window: the backup and reinstall services its menu
/// and closing call, and the web-link commands "GoHomePage" and "GoRemoteSupport", so that those menu
/// items are enabled. The program's main() calls it before the main window is made.
void RegisterToolsWindows();

/// Mounts again the network drives the user mapped in earlier runs (the settings of this installation
/// must be open). The program's main() calls it before the start-up opens the database.
void RestoreKeptNetConnections();
