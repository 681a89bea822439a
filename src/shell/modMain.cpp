/*
 * Takes the program from launch to a visible login window, and closes it down again. Main claims
 * the single instance, runs the environment check and sets g_sAppTitle before StartApp, because
 * InitApp reads most of its settings under that title. InitApp fills g_nCSType, g_sDBPath and
 * g_sDBFile and opens the database, and only then can the schema be patched and the login shown. A
 * stage that refuses ends the start with EndAtOnce. GuardedStep wraps single steps so that one
 * failure does not skip those after it.
 */
#include "shell/modMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include "core/AppError.h"
#include "core/AppState.h"
#include "core/OwnTempFiles.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "db/DBErrors.h"
#include "db/SchemaInspection.h"
#include "db/SharingMark.h"
#include "db/modMDB_Func.h"
#include "db/modSchema.h"
#include "db/modMain_dbPatch.h"
#include "masters/repo/UserRepo.h"
#include "shell/FrmLogin.h"
#include "ui/GuardedStep.h"
#include "shell/NetDrive.h"
#include "shell/UpgradeProgressWindow.h"
#include "ui/ProcessLauncher.h"
#include "ui/SingleInstance.h"
#include "ui/cFpPreview.h"

using namespace StartupSettings;

namespace {

const QString kInitAppClosing = QStringLiteral(") in procedure InitApp of Module modMain");
const QString kDestroyAppClosing = QStringLiteral(") in procedure DestroyApp of Module modMain");
const QString kUserInfoClosing = QStringLiteral(") in procedure GetLoginUserInfo of Module modMain");

// The setting names include Korean text, so the bytes must be read as UTF-8; read as Latin-1 they
// would name other entries.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

/// The whole-number value a text begins with, as the settings are read: "1" is 1, "1x" is 1, "x" is 0.
int leadingWholeNumber(const QString& text)
{
    // For "-12ab" the scan passes the sign and two digits, end is 3 and "-12" is converted. A lone
    // sign or a number too large for int fails the conversion and gives 0. The limit of 128 keeps
    // out digits of other scripts, which isDigit accepts.
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t.at(end) == QLatin1Char('-') || t.at(end) == QLatin1Char('+')))
        ++end;
    while (end < t.size() && t.at(end).isDigit() && t.at(end).unicode() < 128)
        ++end;
    bool ok = false;
    const int value = t.left(end).toInt(&ok);
    return ok ? value : 0;
}

QString mainDbFileIn(const QString& folder)
{
    return folder + QLatin1Char('/') + QString::fromLatin1(ProgramFolder::kMainDbFileName);
}

/// What the missing-folder handling decided.
enum class MissingFolder { Continue, Fail };

// Tries to bring the folder back by reconnecting the network drive, and asks the user only when
// that does not work. Continue means a drive was connected, not that the folder was seen again;
// the DBConnect that follows in InitApp settles that.
MissingFolder handleMissingDbFolder()
{
    bool remapped = false;
    if (g_nCSType == 1) {
        const QString netPath = GetSetting(g_sAppTitle, S(kEnvSection), S(kNetPathKey), {});
        const QString storedDrive = GetSetting(g_sAppTitle, S(kEnvSection), S(kNetDriveKey), {});
        if (!netPath.isEmpty() && !storedDrive.isEmpty()) {
            // The letter asked for comes from the current database path, while the stored drive
            // serves only for the comparison below. The old connection is cancelled first so that
            // its letter can be used again.
            const QString letter = DriveOfFolder(g_sDBPath);
            CancelNetConnection(letter);
            const QString drive = ConnectNetDrive(netPath, QString(), letter, false);
            if (!drive.isEmpty()) {
                remapped = true;
                // The connection may come back under another letter. If "Z:" was stored and "Y:"
                // is returned, the database path and the stored drive must both move to Y:, or the
                // next start would look on the wrong drive.
                if (drive != storedDrive) {
                    SaveDBPath(DbFolderOnDrive(drive));
                    SaveSetting(g_sAppTitle, S(kEnvSection), S(kNetDriveKey), drive);
                }
            }
        }
    }
    if (remapped)
        return MissingFolder::Continue;

    const QString question = QStringLiteral("데이터베이스 파일 경로가 없어졌거나 옮겨졌습니다.\r\n"
                                            "데이터베이스 파일 경로를 확인하세요.\r\n"
                                            "DB경로를 현재 컴퓨터[C:]로 변경하시겠습니까?\r\n")
                             + g_sDBPath;
    if (MsgYesNo(question, QStringLiteral("파일 경로 오류"), false) != vbYes)
        return MissingFolder::Fail;
    // Even a yes ends this start. The local folder and CSType "0" are stored, so the next start
    // opens the local database and leaves the network alone.
    SaveDBPath(ProgramFolder::dbsFolder());
    SaveSetting(g_sAppTitle, S(kEnvSection), S(kCSTypeKey), QStringLiteral("0"));
    MsgInfo(QStringLiteral("DB경로가 현재 컴퓨터로 변경되었습니다.\r\n프로그램을 다시 시작하세요."));
    return MissingFolder::Fail;
}

/// The program's own environment check where the check program is not installed: the database file
/// opens (with the installation's password) and holds the table. Shows nothing.
bool ownEnvironmentCheck(const QString& databaseFile, const QString& tableName)
{
    return DatabaseFileHasTable(databaseFile, ConfiguredDBPassword(), tableName, DBConnectTimeout());
}

// One static shared by setter and caller; being local to the function, it is constructed at first
// use, whatever the order of other static objects.
std::function<void(int)>& endProcessHandler()
{
    static std::function<void(int)> handler;
    return handler;
}

}  // namespace

QString FirstCheckProgramPath()
{
#ifdef Q_OS_WIN
    return ProgramFolder::filePath(QStringLiteral("FirstCheck.exe"));
#else
    return ProgramFolder::filePath(QStringLiteral("FirstCheck"));
#endif
}

// Nothing is put between folder and file name, so sFileName must begin with a slash: folder
// "/opt/app", file "/db/a.mdb" and table "options" give " /opt/app/db/a.mdb|options".
QString FirstCheckParameterText(const QString& sFileName, const QString& sTableName)
{
    return QLatin1Char(' ') + ProgramFolder::path() + sFileName + QLatin1Char('|') + sTableName;
}

bool FirstCheck(const QString& sFileName, const QString& sTableName)
{
    // Read afresh on each call, because the value may be written between the first look and the
    // last.
    const auto checkValue = [] { return GetSetting(S(kCommonApp), S(kCheckSection), S(kCheckKey), {}); };
    if (checkValue() == QLatin1String("YES"))
        return true;
    const QString program = FirstCheckProgramPath();
    if (QFileInfo::exists(program)) {
        // The parameter text's leading blank separates it on a command line; as an argument list the
        // rest of it is the one argument.
        const QString parameter = FirstCheckParameterText(sFileName, sTableName).mid(1);
        ShellAndWait(program, {parameter}, ProgramFolder::path(), false, false);
    } else if (ownEnvironmentCheck(ProgramFolder::path() + sFileName, sTableName)) {
        SaveSetting(S(kCommonApp), S(kCheckSection), S(kCheckKey), QStringLiteral("YES"));
    }
    // The stored value alone decides, not how the check program ended. A check that could not
    // start or wrote nothing gives false, and the next start checks again; once "YES" is stored,
    // neither check runs.
    return checkValue() == QLatin1String("YES");
}

void ShellAndWait(const QString& sProgram, const QStringList& arguments, const QString& sWorkingFolder, bool bHidden,
                  bool bMinimised)
{
    using Mode = ProcessLauncher::WindowMode;
    const Mode mode = bHidden ? Mode::Hidden : (bMinimised ? Mode::Minimised : Mode::Normal);
    processLauncher().startAndWait(sProgram, arguments, sWorkingFolder, mode);
}

StartupOutcome Main()
{
    // Must precede the clearing of temporary files, so that a second start leaves before it gets
    // there. The title is passed explicitly because g_sAppTitle is not set yet.
    if (!SingleInstance::acquire()) {
        MsgInfo(QStringLiteral("이미 프로그램이 실행 중입니다."), AppState::applicationTitle());
        return StartupOutcome::EndAtOnce;
    }
    // What runs of the program that were killed left in the temporary folder (the rows their reports kept,
    // the records they spilled) goes now; it would pile up with every such run.
    OwnTempFiles::removeLeftBehind();
    const QString dbFileBelowProgramFolder = QLatin1Char('/') + QString::fromLatin1(ProgramFolder::kDbFolderName)
                                             + QLatin1Char('/') + QString::fromLatin1(ProgramFolder::kMainDbFileName);
    if (!FirstCheck(dbFileBelowProgramFolder, QStringLiteral("options")))
        return StartupOutcome::EndAtOnce;
    g_sAppTitle = AppState::applicationTitle();
    return StartApp();
}

StartupOutcome StartApp()
{
    if (!InitApp())
        return StartupOutcome::EndAtOnce;
    // A file that a newer build shares its own way is left as it is, the upgrade included.
    int marked = 0;
    if (SharingMark::meet(&marked) == SharingMark::Meeting::Newer) {
        MsgWarn(SharingMark::newerBuildText(marked), g_sAppTitle);
        return StartupOutcome::EndAtOnce;
    }
    UpgradeProgressWindow upgradeProgress;
    if (!DBPatch(&upgradeProgress))
        return StartupOutcome::EndAtOnce;
    // Reached only after a successful patch, so a start that ended earlier leaves this entry
    // untouched.
    SaveSetting(S(kReinstallApp), S(kConfigSection), S(kAppIdKey), QStringLiteral("99"));
    // No pointer is kept and there is no parent: the window deletes itself on closing. show() does
    // not wait, so LoginShown is returned while the window is still open.
    auto* login = new FrmLogin;
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
    return StartupOutcome::LoginShown;
}

// Only the folder test and the opening of the database decide the result; a failure in the earlier
// steps is shown and passed over. CSType and the path must be read before the folder test, since
// handleMissingDbFolder works with both.
bool InitApp()
{
    bool result = false;
    GuardedStep(kInitAppClosing, [] {
        g_objFpPreview = createFpPreview();
        if (g_objFpPreview)
            g_objFpPreview->SetAppName(g_sAppTitle);
    });
    g_bUseFormStyle = true;
    GuardedStep(kInitAppClosing, [] {
        g_nCSType = qint16(leadingWholeNumber(GetSetting(g_sAppTitle, S(kEnvSection), S(kCSTypeKey), QStringLiteral("0"))));
    });
    GuardedStep(kInitAppClosing,
                [] { g_sDBPath = GetSetting(g_sAppTitle, S(kConfigSection), S(kDbPathKey), ProgramFolder::dbsFolder()); });
    GuardedStep(kInitAppClosing, [] {
        // Path and executable name are written together, and only while no path is stored; an
        // existing entry is kept even if it names another folder.
        if (GetSetting(g_sAppTitle, S(kConfigSection), S(kAppPathKey), {}).isEmpty()) {
            SaveSetting(g_sAppTitle, S(kConfigSection), S(kAppPathKey), ProgramFolder::path());
            // The executable's own name: programs of this platform carry no ".exe".
            SaveSetting(g_sAppTitle, S(kConfigSection), S(kAppExeNameKey),
                        QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        }
    });
    // The default in the read above serves a missing entry; this step catches a path that is empty
    // all the same, and stores the replacement.
    GuardedStep(kInitAppClosing, [] {
        if (g_sDBPath.isEmpty())
            SaveDBPath(ProgramFolder::dbsFolder());
    });

    // A failing existence test counts as a missing folder.
    bool folderFound = false;
    GuardedStep(kInitAppClosing, [&] { folderFound = QFileInfo(g_sDBPath).isDir(); });
    if (!folderFound && handleMissingDbFolder() == MissingFolder::Fail)
        return false;

    // result turns true in the last statement, so an error anywhere in this step leaves it false.
    // g_sDBFile is set only once the connection stands, so it does not name a file that failed to
    // open here.
    GuardedStep(kInitAppClosing, [&] {
        const QString file = mainDbFileIn(g_sDBPath);
        RemoveCreationLeftovers(file);
        if (!DBConnect(file, ConfiguredDBPassword(), false, false))
            return;
        g_sDBFile = file;
        result = true;
    });
    return result;
}

// Two separate guards, so that an error while closing the database does not keep the grid-printing
// object from being released.
void DestroyApp()
{
    GuardedStep(kDestroyAppClosing, [] { DBTerminate(); });
    GuardedStep(kDestroyAppClosing, [] { g_objFpPreview.reset(); });
}

void SaveDBPath(const QString& sPath)
{
    // The running program takes the new folder first; if storing then fails, the change lasts only
    // until the program ends.
    g_sDBPath = sPath;
    SaveSetting(g_sAppTitle, S(kConfigSection), S(kDbPathKey), sPath);
}

void UnloadAllForms(const QString& sFormName)
{
    const auto keep = [&](const QWidget* w) { return w->objectName().compare(sFormName, Qt::CaseInsensitive) == 0; };
    // Collect first: closing a window may delete it and change the lists.
    QList<QPointer<QWidget>> toClose;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Windows, dialogs and tool windows (the progress window, the floating message); menus, tips
        // and the like are no windows of the program.
        const Qt::WindowType type = top->windowType();
        if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool)
            continue;
        // The search goes through all levels below the window. Children are listed before their
        // top window and so are closed before it. A child that is kept does not protect the top
        // window around it, which is judged by its own name.
        for (QMdiSubWindow* child : top->findChildren<QMdiSubWindow*>()) {
            // The name that counts is that of the form inside the MDI frame; the frame's own name
            // is used only when it is empty.
            const QWidget* inner = child->widget();
            if (!keep(inner ? inner : child))
                toClose.append(child);
        }
        if (!keep(top))
            toClose.append(top);
    }
    for (const QPointer<QWidget>& w : toClose) {
        // The pointer is null if closing an earlier window deleted this one. A window may also
        // refuse to close; the loop then goes on with the rest.
        if (w)
            w->close();
    }
}

bool GetLoginUserInfo(std::optional<qint64> verifiedUserCode)
{
    bool codeRead = false;
    GuardedStep(kUserInfoClosing, [&] {
        const std::optional<UserRow> user =
            verifiedUserCode ? UserRepo::loginUser(*verifiedUserCode) : UserRepo::firstLoginUser(g_sLoginID);
        // No matching row is not an error: nothing is shown, the user code and name keep their
        // earlier values, and false is returned.
        if (user) {
            // A row without a key reads as key 0, which no user has.
            if (user->code <= 0)
                throw AppError(DBError::kInvalidUseOfNull, QStringLiteral("Invalid use of Null"));
            g_nUserCode = qint32(user->code);
            codeRead = true;
            g_nOfficeCode = qint16(user->office_code);
            g_sUserName = user->local_name;
        }
    });
    // Always applied, also after a failure: no one works in business place 0.
    if (g_nOfficeCode < 1)
        g_nOfficeCode = 1;
    return codeRead;
}

// An installed handler replaces the default entirely. The default only asks the event loop to
// leave, so control returns to the caller, and it has no effect when no loop is running.
void EndProcessAtOnce(int exitCode)
{
    if (endProcessHandler()) {
        endProcessHandler()(exitCode);
        return;
    }
    QCoreApplication::exit(exitCode);
}

void setEndProcessHandler(std::function<void(int)> handler)
{
    endProcessHandler() = std::move(handler);
}
