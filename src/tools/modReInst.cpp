/*
 * Prepares and starts the outside reinstall manager from a copy kept in a separate folder.
 * GoReInst checks the two source files, asks the user, copies them, writes the settings the
 * manager is given, waits and then launches the copy; a step that fails ends the run, so the
 * launch happens only after the copies and settings are in place. What earlier steps wrote stays
 * behind after a failure. The start delay is shared by the whole process and read at each run.
 */
#include "tools/modReInst.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include "core/AppState.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "ui/ProcessLauncher.h"

namespace modReInst {
namespace {

int g_startDelayMs = 1000;

const QString kCrLf = QStringLiteral("\r\n");

// A stored value of blanks only counts as unset, because the text is trimmed before the test.
QString fileSetting(const char* key, const char* defaultName)
{
    const QString stored = GetSetting(g_sAppTitle, QStringLiteral("Config"), QString::fromLatin1(key)).trimmed();
    return stored.isEmpty() ? QString::fromUtf8(defaultName) : stored;
}

// A step that failed: the procedure's error box; the reinstall stops there.
bool fail(long number, const QString& description)
{
    ShowProcedureError(number, description, QStringLiteral(") in procedure GoReInst of Module modReInst"));
    return false;
}

// Copies the file over an older copy: written beside it first, so a failed copy leaves the older one.
bool replaceCopy(const QString& source, const QString& target)
{
    const QString partial = target + QStringLiteral(".part");
    // QFile::copy refuses to overwrite, so a partial file left by an interrupted run would make
    // every later copy fail.
    QFile::remove(partial);
    if (!QFile::copy(source, partial))
        return false;
    // QFile::rename does not replace an existing file either, so the older copy has to go first;
    // when it cannot be removed, the partial file is dropped and the older copy stays.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(partial);
        return false;
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

// Success is judged by reading the value back and comparing it exactly, since the save itself
// yields nothing that is checked here.
bool writeSetting(const QString& key, const QString& value)
{
    SaveSetting(QStringLiteral("VuDeveVerez"), QStringLiteral("Config"), key, value);
    return GetSetting(QStringLiteral("VuDeveVerez"), QStringLiteral("Config"), key) == value;
}

}  // namespace

QString targetFolder()
{
    const QString stored = GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("ReinstallFolder")).trimmed();
    if (!stored.isEmpty())
        return QDir::cleanPath(stored);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/TLSoft");
}

void setStartDelay(int milliseconds)
{
    g_startDelayMs = milliseconds;
}

bool GoReInst(const QString& sDBFoldName, const QString& sFileURL)
{
    const QString managerName = fileSetting("ReinstallManager", "VuDeveVerez.exe");
    const QString libraryName = fileSetting("ReinstallLibrary", "libmySQL.dll");
    const QString manager = ProgramFolder::filePath(managerName);
    const QString library = ProgramFolder::filePath(libraryName);
    if (!QFileInfo(manager).isFile()) {
        MsgPlain(QStringLiteral("재설치관리자(") + managerName + QStringLiteral(")를 찾을 수 없습니다."));
        return false;
    }
    if (!QFileInfo(library).isFile()) {
        MsgPlain(QStringLiteral("DB라이브러리(") + libraryName + QStringLiteral(")를 찾을 수 없습니다."));
        return false;
    }
    const QString question = QStringLiteral("정말 재설치 하시겠습니까?") + kCrLf + QLatin1Char('[')
                             + QDir::toNativeSeparators(ProgramFolder::path()) + QStringLiteral("]경로내 모든 파일 삭제됨(DB제외)")
                             + kCrLf + kCrLf + QStringLiteral("※ 개발자는 소스삭제 주의요함");
    // Any answer other than Yes ends here, before a folder, file or setting has been touched.
    if (MsgYesNo(question, QString(), false) != vbYes)
        return false;

    const QString folder = targetFolder();
    if (!QDir().mkpath(folder))
        return fail(75, QStringLiteral("Path/File access error: ") + QDir::toNativeSeparators(folder));
    // Only the last part of the configured name is kept: "tools/setup.exe" is read from that
    // subfolder of the program folder but copied to "setup.exe" directly in the target folder.
    const QString managerCopy = folder + QLatin1Char('/') + QFileInfo(managerName).fileName();
    const QString libraryCopy = folder + QLatin1Char('/') + QFileInfo(libraryName).fileName();
    if (!replaceCopy(manager, managerCopy))
        return fail(70, QStringLiteral("Permission denied: ") + QDir::toNativeSeparators(managerCopy));
    if (!replaceCopy(library, libraryCopy))
        return fail(70, QStringLiteral("Permission denied: ") + QDir::toNativeSeparators(libraryCopy));
    // The copy takes over the permissions of its source, which may lack the execute right; the
    // bits are added to the existing ones so nothing else is lost.
    QFile::setPermissions(managerCopy, QFile::permissions(managerCopy) | QFile::ExeOwner | QFile::ExeUser);

    // The writes run in this order and stop at the first that fails, leaving the earlier values
    // stored.
    if (!writeSetting(QStringLiteral("FileURL"), sFileURL)
        || !writeSetting(QStringLiteral("DestAppPath"), QDir::toNativeSeparators(ProgramFolder::path()))
        || !writeSetting(QStringLiteral("DBFoldName"), sDBFoldName))
        return fail(75, QStringLiteral("The settings of the reinstall manager could not be written."));

    // The wait lets the copies settle; the window keeps painting meanwhile.
    if (g_startDelayMs > 0) {
        // User input is held back during the wait, so a second click cannot start another
        // reinstall from inside this loop, while timers and painting go on.
        QEventLoop wait;
        QTimer::singleShot(g_startDelayMs, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The copy is started, with its own folder as working folder, because the program folder is
    // the one whose files the reinstall deletes.
    if (!processLauncher().startDetached(managerCopy, {QStringLiteral("0")}, folder)) {
        // The copy is there: it is not a program this computer can run, or it may not be run.
        MsgPlain(QStringLiteral("재설치관리자(") + managerName + QStringLiteral(")를 실행할 수 없습니다.") + kCrLf
                 + QLatin1Char('[') + QDir::toNativeSeparators(managerCopy) + QLatin1Char(']') + kCrLf
                 + QStringLiteral("이 컴퓨터에서 실행할 수 있는 프로그램이 아니거나 실행 권한이 없습니다.") + kCrLf
                 + QStringLiteral("재설치는 진행되지 않았습니다."));
        return false;
    }
    return true;
}

}  // namespace modReInst
