#pragma once
#include <QString>

/// The program's reinstall through the outside reinstall manager. The manager and its database library
/// (file names: settings title / "Config" / "ReinstallManager" and "ReinstallLibrary", by default
/// "VuDeveVerez.exe" and "libmySQL.dll" in the program folder) are copied into the per-user data folder
/// "TLSoft", the manager's settings are written ("VuDeveVerez" / "Config": "FileURL", "DestAppPath",
/// "DBFoldName"), and the copied manager is started with the argument "0" one second later. The user is
/// always asked first (No is the default), since the reinstall deletes the program folder's files.
namespace modReInst {

/// The folder the manager is copied into: the setting title / "Config" / "ReinstallFolder", by default
/// "TLSoft" in the user's data folder.
QString targetFolder();
/// How long GoReInst waits before it starts the manager (1000 ms; tests shorten it).
void setStartDelay(int milliseconds);

/// True when the manager has been started; false when a file is missing, the user declined, a step
/// failed or the manager could not be run (each failure is reported; then nothing is started).
bool GoReInst(const QString& sDBFoldName, const QString& sFileURL);

}  // namespace modReInst
