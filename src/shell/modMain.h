#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// Start-up and shut-down: the single instance, the environment check, the login state, the database
/// folder (with the network-drive remapping of a client installation), the database and its schema,
/// and the hand-over to the login window. Also the two small services the other windows call,
/// SaveDBPath and UnloadAllForms, and the login-user lookup.
///
/// "Ending the process at once" is an outcome here, never an exit call: Main returns it and the
/// program's main() turns it into the end of the process, so that tests can drive the whole start-up.

/// How start-up ended.
enum class StartupOutcome {
    /// The login window is shown; the process goes on with its events.
    LoginShown,
    /// The process is to end at once: no further window events, no DestroyApp.
    EndAtOnce,
};

/// Settings names that start-up reads and writes.
namespace StartupSettings {
inline constexpr const char* kCommonApp = "탈보공통";
inline constexpr const char* kCheckSection = "MDAC_Check";
inline constexpr const char* kCheckKey = "CHECK_VALUE";
inline constexpr const char* kConfigSection = "Config";
inline constexpr const char* kDbPathKey = "DB경로";
inline constexpr const char* kAppPathKey = "AppPath";
inline constexpr const char* kAppExeNameKey = "AppExeName";
inline constexpr const char* kEnvSection = "환경설정";
inline constexpr const char* kCSTypeKey = "CSType";
inline constexpr const char* kNetPathKey = "네트웍경로";
inline constexpr const char* kNetDriveKey = "네트웍드라이브";
inline constexpr const char* kReinstallApp = "VuDeveVerez";
inline constexpr const char* kAppIdKey = "AppID";
}  // namespace StartupSettings

/// The environment-check program of the program folder ("FirstCheck.exe" where programs carry that
/// ending).
QString FirstCheckProgramPath();
/// The environment check's parameter text: a blank, the program folder followed by sFileName, "|" and
/// the table name.
QString FirstCheckParameterText(const QString& sFileName, const QString& sTableName);

/// The process entry: single instance, environment check, application title, then StartApp.
/// Returns LoginShown once the login window is shown, or EndAtOnce.
StartupOutcome Main();
/// Second half of start-up: InitApp, the way of sharing the file (db/SharingMark.h: a file that a newer
/// build marked is said so of and left alone, and the start ends), DBPatch, the reinstall manager's
/// "AppID", the login window.
StartupOutcome StartApp();
/// Creates the grid-printing object, reads the settings, finds the database folder and opens the
/// database. True when the database is open. Each step is guarded: a failure shows
/// "Error <n> (<description>) in procedure InitApp of Module modMain" and the next step runs.
bool InitApp();
/// Closes the database and releases the grid-printing object; each step guarded likewise
/// ("... in procedure DestroyApp of Module modMain").
void DestroyApp();
/// Sets g_sDBPath to the folder (given without a trailing separator) and stores it as title / "Config"
/// / "DB경로". The open connection stays on its file until the next start.
void SaveDBPath(const QString& sPath);
/// Closes every window (top-level windows and MDI children, hidden ones too) whose object name differs
/// from the given name without regard to case.
void UnloadAllForms(const QString& sFormName);
/// The environment check: passes when "탈보공통" / "MDAC_Check" / "CHECK_VALUE" reads "YES", or reads so
/// after the check program has run. Where the check program does not exist, the program's own check
/// runs instead: the database file below the program folder opens and has the table, then it writes
/// "YES".
bool FirstCheck(const QString& sFileName, const QString& sTableName);
/// Starts the program with the argument list in the working folder and waits for its end, without a
/// time limit; returns at once when it cannot be started. hidden wins over minimised.
void ShellAndWait(const QString& sProgram, const QStringList& arguments, const QString& sWorkingFolder, bool bHidden,
                  bool bMinimised);
/// Reads the user row into the login state: g_nUserCode, g_sUserName, g_nOfficeCode. The row is the
/// one with the given code (the row whose password the login verified), or without one the first row
/// whose login ID equals g_sLoginID without regard to case. A missing name reads as "", an office below
/// 1 (or missing) becomes 1. A failure shows "Error <n> (<description>) in procedure GetLoginUserInfo of
/// Module modMain" and leaves the fields read so far. Returns false when no user code could be read
/// (no row, a missing code, or a failure).
bool GetLoginUserInfo(std::optional<qint64> verifiedUserCode = std::nullopt);

/// Ends the process at once after the login window has closed without a successful login (after
/// DestroyApp). The handler set here does the ending; by default the event loop is left with the code.
void EndProcessAtOnce(int exitCode = 1);
/// Installs the handler of EndProcessAtOnce (tests record the call); empty returns to the default.
void setEndProcessHandler(std::function<void(int)> handler);
