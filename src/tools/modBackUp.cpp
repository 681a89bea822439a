#include "tools/modBackUp.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <QRegularExpression>
#include <exception>

#include "core/AppError.h"
#include "core/AppState.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "core/modMsgBox.h"
#include "db/DBErrors.h"
#include "db/modMDB_Func.h"
#include "tools/frmMsgBackUp.h"
#include "ui/DialogService.h"
#include "ui/ProcessLauncher.h"

namespace modBackUp {
namespace {

bool g_bBackupStarted = false;

const QString kCrLf = QStringLiteral("\r\n");

QString titleFor(int nMode)
{
    return QStringLiteral("데이터 백업(") + (nMode == 1 ? QStringLiteral("서버") : QStringLiteral("하드")) + QLatin1Char(')');
}

QString databaseBaseName()
{
    return QFileInfo(g_sDBFile.isEmpty() ? QString::fromLatin1(ProgramFolder::kMainDbFileName) : g_sDBFile).completeBaseName();
}

// True while a file of that name stands, or a backup (of another PC in a shared folder) writes it.
bool nameTaken(const QString& name)
{
    const QString partial = DBBackupPartialName(name);
    return QFileInfo::exists(name) || QFileInfo::exists(partial) || QFileInfo(partial).isSymLink();
}

// The copy's file: the database's name and the moment, "_2", "_3", ... while the name is taken.
QString copyName(const QString& folder)
{
    const QString stem = folder + QLatin1Char('/') + databaseBaseName() + QLatin1Char('_')
                         + Clock::now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString name = stem + QStringLiteral(".mdb");
    for (int n = 2; nameTaken(name); ++n)
        name = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".mdb");
    return name;
}

// The names copyName gives in any folder at any moment.
QRegularExpression copyNames()
{
    return QRegularExpression(QRegularExpression::escape(databaseBaseName())
                              + QStringLiteral("_[0-9]{8}_[0-9]{6}(_[0-9]+)?\\.mdb"));
}

// Paints the program's windows again before the copy holds the program's thread, so that no picture of the
// question or the backup dialog that just closed stays over them meanwhile: what the window system has said
// so far is served (the user's input waits), and each window shown is painted at once, over whatever the
// closed one left on the screen.
void repaintWhatTheBoxCovered()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            window->repaint();
    }
}

// The "하드" backup: the open database copied into the backup folder. Reports the outcome.
bool copyDatabase(int nMode)
{
    const QString folder = backupFolder();
    repaintWhatTheBoxCovered();
    try {
        if (!QDir().mkpath(folder))
            throw AppError(75, QStringLiteral("백업 폴더를 만들 수 없습니다."), AppError::Words::Own);
        // What earlier backups cut short (the program ended while copying) left behind goes first.
        DBRemoveBackupPartials(folder, copyNames());
        const QString file = copyName(folder);
        DBBackupTo(file);
        const QFileInfo written(file);
        MsgInfo(QStringLiteral("데이터를 백업하였습니다.") + kCrLf + QStringLiteral("폴더) ")
                    + QDir::toNativeSeparators(written.absolutePath()) + kCrLf + QStringLiteral("파일) ") + written.fileName(),
                titleFor(nMode));
        return true;
    } catch (const AppError& error) {
        // Another PC's save, or another program of this PC that holds the file (a tool that opened it).
        if (error.number() == DBError::kLocked) {
            MsgWarn(QStringLiteral("다른 PC나 다른 프로그램이 자료를 저장하고 있어 백업하지 못했습니다.") + kCrLf
                        + QStringLiteral("복사된 자료는 없습니다. 잠시 후 다시 백업하세요."),
                    titleFor(nMode));
            return false;
        }
        // The user stopped the wait for it: said as it is.
        if (error.number() == DBError::kCancelled) {
            MsgInfo(error.description(), titleFor(nMode));
            return false;
        }
        MsgWarn(QStringLiteral("데이터를 백업하지 못했습니다.") + kCrLf + error.description() + kCrLf + QStringLiteral("폴더) ")
                    + QDir::toNativeSeparators(folder),
                titleFor(nMode));
        return false;
    }
}

// The "서버" backup: the outside program started with its argument, not waited for.
bool startBackupProgram(int nMode)
{
    const QString program = backupProgram();
    if (!processLauncher().startDetached(program, {QStringLiteral("SERVERUP")}, QFileInfo(program).absolutePath())) {
        MsgWarn(QStringLiteral("데이터백업 프로그램을 실행하지 못했습니다.") + kCrLf + QStringLiteral("경로) ")
                    + QDir::toNativeSeparators(program),
                titleFor(nMode));
        return false;
    }
    return true;
}

}  // namespace

bool backupStarted()
{
    return g_bBackupStarted;
}

void resetForTests()
{
    g_bBackupStarted = false;
}

QString resolveBackupFolder(const QString& setting, const QString& home, QString* refusal)
{
    const QString typed = setting.trimmed();
    // A Windows drive or network path (a setting carried over from a Windows PC) names no folder here:
    // taken as typed it would become a folder of that name below the working folder.
    static const QRegularExpression windowsPath(QStringLiteral("^([A-Za-z]:|\\\\\\\\)"));
    if (windowsPath.match(typed).hasMatch()) {
        if (refusal)
            *refusal = QStringLiteral("백업 폴더 \"") + typed
                       + QStringLiteral("\"은(는) 이 컴퓨터에서 쓸 수 없는 윈도우 경로입니다.") + kCrLf
                       + QStringLiteral("환경설정의 백업 폴더(Config / BackupFolder)를 이 컴퓨터의 폴더(예: ~/백업)로 바꾸세요.");
        return {};
    }
    if (typed.isEmpty())
        return QDir::cleanPath(home + QStringLiteral("/백업"));
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(home + typed.mid(1));
    return QDir::cleanPath(QDir(home).absoluteFilePath(typed));
}

QString backupFolder(QString* refusal)
{
    return resolveBackupFolder(GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("BackupFolder")),
                               QDir::homePath(), refusal);
}

QString backupProgram()
{
    const QString stored = GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("BackupProgram")).trimmed();
    return QDir::cleanPath(stored.isEmpty() ? ProgramFolder::filePath(QStringLiteral("데이터압축.EXE")) : stored);
}

QString currentDatabaseFolder()
{
    const QString folder = g_sDBFile.isEmpty() ? g_sDBPath : QFileInfo(g_sDBFile).absolutePath();
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool ExecBackUp(int nMode, bool bNoQuestion, const QString& /*sDBFolder*/)
{
    if (g_bBackupStarted)
        return false;
    try {
        if (nMode == 1 && !QFileInfo(backupProgram()).isFile()) {
            MsgPlain(QStringLiteral("데이터백업 프로그램을 찾을 수 없습니다.") + kCrLf + QStringLiteral("경로) ")
                     + QDir::toNativeSeparators(backupProgram()));
            return false;
        }
        QString refusal;
        if (nMode == 0 && backupFolder(&refusal).isEmpty()) {
            MsgWarn(refusal, titleFor(nMode));
            return false;
        }
        if (!bNoQuestion) {
            const QString question = QStringLiteral("안전한 백업을 위하여 현재 사용중인 ") + g_sAppTitle
                                     + QStringLiteral(" 프로그램을 종료합니다.") + kCrLf + QStringLiteral("계속하시겠습니까?");
            if (MsgYesNo(question, titleFor(nMode), true) != vbYes)
                return false;
        }
        // Whatever folder the caller knew, the backup is of the database in use, and the backup program
        // is told that one.
        SaveSetting(QStringLiteral("Backup"), QStringLiteral("DB경로"), QStringLiteral("경로"), currentDatabaseFolder());
        const bool done = nMode == 1 ? startBackupProgram(nMode) : copyDatabase(nMode);
        if (done)
            g_bBackupStarted = true;
        return done;
    } catch (const std::exception& e) {
        ShowProcedureError(5, QString::fromLocal8Bit(e.what()), QStringLiteral(") in procedure ExecBackUp of Module mdlBackUp"));
        return false;
    }
}

bool ExecBackUpAuto(const QString& sDBFolder)
{
    if (g_bBackupStarted)
        return true;
    try {
        int result = 3;
        {
            const QString folder = backupFolder();
            frmMsgBackUp dialog(folder.isEmpty()
                                    ? GetSetting(g_sAppTitle, QStringLiteral("Config"), QStringLiteral("BackupFolder")).trimmed()
                                    : QDir::toNativeSeparators(folder));
            ExecDialog(dialog);
            result = dialog.Result();
        }
        switch (result) {
        // A backup that did not happen (reported already) keeps the program open: the user may try
        // the other way, or close without a backup.
        case 0: return ExecBackUp(1, true, sDBFolder);
        case 1: return ExecBackUp(0, true, sDBFolder);
        case 2: return true;
        default: return false;
        }
    } catch (const std::exception& e) {
        ShowProcedureError(5, QString::fromLocal8Bit(e.what()),
                           QStringLiteral(") in procedure ExecBackUpAuto of Module mdlBackUp"));
        return true;
    }
}

}  // namespace modBackUp
