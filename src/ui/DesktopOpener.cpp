#include "ui/DesktopOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "ui/ProcessLauncher.h"

namespace {

DesktopOpener::Outcome openedByQt(const QString& file)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file)) ? DesktopOpener::Outcome::Opened
                                                                : DesktopOpener::Outcome::NoProgram;
}

}  // namespace

DesktopOpener::Outcome DesktopOpener::open(const QString& file)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The platform's opener only starts a helper (xdg-open) and says yes whether or not the helper finds
    // a program; without a screen no program it finds could show the file anyway.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return Outcome::NoProgram;
    // After "--" a name is no option; gio keeps the "--" as a place to open when the next argument
    // starts with "-", which an absolute path never does.
    const QFileInfo info(file);
    const ProcessLauncher::Captured gio = processLauncher().startQuietly(
        QStringLiteral("gio"), {QStringLiteral("open"), QStringLiteral("--"), info.absoluteFilePath()}, info.absolutePath(),
        kTimeLimitMs);
    if (gio.timedOut)
        return Outcome::NoAnswer;
    if (gio.started)
        return gio.exitCode == 0 ? Outcome::Opened : Outcome::NoProgram;
#endif
    return openedByQt(file);
}
