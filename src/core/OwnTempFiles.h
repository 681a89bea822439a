#pragma once
#include <QString>

/// The temporary folders and files the program makes while its reports run (the rows its reads keep, the
/// records a computation spills), named for the process that makes them, so that what a run of the program
/// left behind when it was killed is found and removed at a later start.
///
/// A name reads "equip-<use>-<process id>-" and six letters or digits (QTemporaryDir's and QTemporaryFile's
/// own). Only what carries such a name, belongs to the user the program runs as and is a folder or a
/// regular file (never a link) is ever removed, and only once no process of that id runs: another
/// program's, another user's and a running process's stay as they are.
namespace OwnTempFiles {

/// The template of a temporary folder or file of this process for `use` (a short word: "kept", "spill"),
/// in `folder` (the system's folder of temporary files unless given), for QTemporaryDir or QTemporaryFile.
QString nameTemplate(const QString& use, const QString& folder = QString());

/// Removes from `folder` (the system's folder of temporary files unless given) the temporary folders and
/// files of this program whose process no longer runs, a folder with all it holds (a link in it is removed
/// itself, never followed). What cannot be removed is left. How many it removed.
int removeLeftBehind(const QString& folder = QString());

}  // namespace OwnTempFiles
