#pragma once
#include <QString>
#include <QStringList>

/// The program folder: the folder that holds "DBS", "FormIni", "ExpExcel", "Image" and "config.ini".
/// Everything the system keeps "in the program folder" is found through here.
namespace ProgramFolder {

/// Folder of the main and zip-code databases below the program folder. One name for "DBS" and "dbs".
inline constexpr const char* kDbFolderName = "DBS";
/// File name of the main database.
inline constexpr const char* kMainDbFileName = "dbMain.mdb";
/// File name of the zip-code database.
inline constexpr const char* kPostDbFileName = "dbPost.mdb";
/// Command-line option and environment variable that choose the program folder.
inline constexpr const char* kOption = "--program-folder";
inline constexpr const char* kEnvironment = "EQUIP_PROGRAM_FOLDER";

/// Resolves the program folder: the command-line option (as "--program-folder=PATH" or
/// "--program-folder PATH"), else the environment variable, else the executable's folder when it is
/// writable, else a per-user data folder. The result is absolute and without a trailing separator.
QString resolve(const QStringList& arguments, const QString& environmentValue, const QString& executableFolder);

/// Sets the program folder of this process (start-up and tests).
void set(const QString& folder);
/// The program folder of this process; empty until set.
QString path();
/// A path below the program folder, such as filePath("FormIni/FrmMain.ini").
QString filePath(const QString& relative);
/// The program folder's "DBS" folder.
QString dbsFolder();
/// Creates a folder below the program folder when missing; returns its path.
QString ensureFolder(const QString& relative);

}  // namespace ProgramFolder
