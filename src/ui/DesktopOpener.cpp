#include "ui/DesktopOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "ui/ProcessLauncher.h"

namespace {

bool openedByQt(const QString& file)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

}  // namespace

bool DesktopOpener::open(const QString& file)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The platform's opener only starts a helper (xdg-open) and says yes whether or not the helper finds
    // a program; without a screen no program it finds could show the file anyway.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    const ProcessLauncher::Captured gio =
        processLauncher().startQuietly(QStringLiteral("gio"), {QStringLiteral("open"), file}, QFileInfo(file).absolutePath());
    if (gio.started)
        return gio.exitCode == 0;
#endif
    return openedByQt(file);
}
