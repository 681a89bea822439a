// The program's entry: a Qt application with the Korean fonts, the program folder, the settings store
// and the message service in place, then the start-up sequence.
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "AppVersion.h"
#include "core/AppState.h"
#include "core/ProgramFolder.h"
#include "shell/AppFonts.h"
#include "shell/QtMessageService.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("EquipCenter"));
    QCoreApplication::setApplicationVersion(QStringLiteral(EQUIP_VERSION_TEXT));
    AppFonts::install();

    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("--version"))) {
        std::printf("%s %s\n", qUtf8Printable(AppState::applicationTitle()), EQUIP_VERSION_TEXT);
        return 0;
    }

    ProgramFolder::set(ProgramFolder::resolve(args, qEnvironmentVariable(ProgramFolder::kEnvironment),
                                              QCoreApplication::applicationDirPath()));
    QtMessageService messages;
    setMessageService(&messages);
    g_sAppTitle = AppState::applicationTitle();

    std::printf("%s %s: program folder %s\n", qUtf8Printable(g_sAppTitle), EQUIP_VERSION_TEXT,
                qUtf8Printable(ProgramFolder::path()));
    const int rc = 0;
    setMessageService(nullptr);
    return rc;
}
