#pragma once
#include <QString>

/// Opens a file with the program the desktop associates with its type, as a double click on it in the
/// file manager does, and tells whether a program took it.
///
/// On Linux no program can show a window without a screen (neither DISPLAY nor WAYLAND_DISPLAY set):
/// then nothing is started. Otherwise the desktop's own opener, "gio open" (GLib), is run quietly
/// through the process launcher: it starts the program the desktop has for the file's type (which
/// holds no pipe to this program) and returns at once,
/// with exit code 0 when a program was started and another code when the desktop has none (or none
/// could start). Without gio, and on other systems, the platform's opener of Qt decides.
namespace DesktopOpener {

/// True when a program was started with the file.
bool open(const QString& file);

}  // namespace DesktopOpener
