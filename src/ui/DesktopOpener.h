#pragma once
#include <QString>

/// Opens a file with the program the desktop associates with its type, as a double click on it in the
/// file manager does, and tells whether a program took it.
///
/// On Linux no program can show a window without a screen (neither DISPLAY nor WAYLAND_DISPLAY set):
/// then nothing is started. Otherwise the desktop's own opener, "gio open" (GLib), is run quietly
/// through the process launcher, with the file's absolute path after "--": it starts the program the
/// desktop has for the file's type (which holds no pipe to this program) and returns at once, with exit
/// code 0 when a program was started and another code when the desktop has none (or none could start).
/// It is given kTimeLimitMs to answer; one that has not answered by then is stopped. Without gio, and on
/// other systems, the platform's opener of Qt decides.
namespace DesktopOpener {

/// How long the desktop's opener may take to start the program, milliseconds.
constexpr int kTimeLimitMs = 10000;

enum class Outcome {
    Opened,     ///< a program was started with the file
    NoProgram,  ///< no program could be started for it (or no screen to show one on)
    NoAnswer,   ///< the desktop's opener did not answer within kTimeLimitMs and was stopped
};

Outcome open(const QString& file);

}  // namespace DesktopOpener
