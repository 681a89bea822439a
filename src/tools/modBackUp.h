#pragma once
#include <QString>

/// The data backup offered by the menu item "데이터 백업" and when the main window closes.
///
/// Mode 0 ("하드" backup) copies the open database file in the program itself (DBBackupTo): a consistent
/// copy of one moment's last commit, keyed like the open file, readable by the user only,
/// named after the database and the moment ("dbMain_20261215_103000.mdb"), into the backup folder
/// (setting title / "Config" / "BackupFolder", by default the folder "백업" in the user's home folder).
/// Other PCs save while it copies; the copy waits for another PC's or program's save under way, shown in the
/// program's wait window (core/WaitNotice.h) where the user may stop it, and says that it copied nothing only
/// when the file was never free for a long while or the user stopped the wait. The windows that the question
/// or the dialog before it covered are painted again before the copy begins. The confirmation names the
/// folder and the file written.
/// Mode 1 ("서버" backup) starts the outside backup program (setting title / "Config" / "BackupProgram",
/// by default "데이터압축.EXE" in the program folder) with the argument "SERVERUP" and does not wait for it.
///
/// Each way writes "Backup" / "DB경로" / "경로" with the folder of the database in use. Once a backup has
/// been made or started in a run, neither way is offered again.
namespace modBackUp {

/// True once a backup was made or the backup program started in this run (never cleared).
bool backupStarted();
/// Clears the run's state (tests).
void resetForTests();

/// The folder the "하드" backup writes into: the setting as typed, "~" standing for the user's home and
/// a relative folder lying in the user's home. Empty when the setting names a Windows drive or network
/// path ("C:\백업"), which is no folder here; *refusal (when given) then says so to the user.
QString backupFolder(QString* refusal = nullptr);
/// The same for a setting and a home folder (empty setting: "백업" in the home folder).
QString resolveBackupFolder(const QString& setting, const QString& home, QString* refusal = nullptr);
/// The outside backup program of the "서버" backup.
QString backupProgram();
/// The folder of the database in use, with a trailing separator.
QString currentDatabaseFolder();

/// Makes or starts the backup of the mode; asks first unless bNoQuestion. sDBFolder is accepted for
/// the callers' sake; the backup always takes the database in use. True when the copy was made (mode 0)
/// or the program started (mode 1); false when refused, declined or failed (each failure is reported).
bool ExecBackUp(int nMode, bool bNoQuestion, const QString& sDBFolder);

/// The backup choice when the main window closes. False when the user chose to stay in the program, or
/// when the backup chosen did not happen (each failure is reported), so the program stays open.
bool ExecBackUpAuto(const QString& sDBFolder);

}  // namespace modBackUp
