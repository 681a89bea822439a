#pragma once
#include <QString>
#include <QStringList>
#include <functional>

/// The program's command that takes the office back from a sharing mark no build of it uses
/// (db/SharingMark.h: a build tried once and removed, a tool that set the file's user version):
///
///   equipcenter [--program-folder DIR] --lower-sharing-mark N --no-newer-build-uses-the-file
///
/// It opens the database the start-up of this installation opens (the setting "Config" / "DB경로", by
/// default the program folder's "DBS") and lowers the file's mark N, the one the start-up's message
/// names, to this build's (SharingMark::lower). Without the second option it changes nothing.
namespace SharingMarkCommand {

/// True when the arguments ask for the command.
bool asked(const QStringList& arguments);

/// What the command did: the exit code and what to tell the office (lines in its words).
///
/// Exit codes: 0 lowered, or nothing to lower; 1 the file could not be opened or written, or the office
/// stopped the wait for another PC's save; 2 no number after the option, or the confirmation missing; 3 the file's
/// mark is another, or another PC is at work on the file (nothing was written).
struct Result {
    int exitCode = 1;
    QString text;
};

/// Runs the command on the program's arguments. Opens the database for itself and closes it again. While it
/// waits for other PCs (their saves, as a save waits for them), it says so through `say` once the wait has
/// lasted a second, with how to stop waiting (Ctrl+C: nothing is lowered then); `say` empty: on the
/// terminal's error output.
Result run(const QStringList& arguments, const std::function<void(const QString& line)>& say = {});

}  // namespace SharingMarkCommand
