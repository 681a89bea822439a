/*
 * Turns the upgrade's reports into a caption, a bar in thousandths and timed event runs on the
 * shared progress window, which the first report sets up and finish() unloads.
 */
#include "shell/UpgradeProgressWindow.h"

#include <QCoreApplication>

#include "core/Clock.h"
#include "ui/FrmProgress.h"

namespace {

constexpr qint64 kPermille = 1000;

}  // namespace

QString UpgradeProgressWindow::caption(const QString& what, int step, int steps)
{
    return QStringLiteral("DB업그레이드 - %1 (%2/%3)").arg(what).arg(step).arg(steps);
}

void UpgradeProgressWindow::report(const QString& what, int step, int steps, qint64 done, qint64 total)
{
    FrmProgress& window = FrmProgress::instance();
    if (!m_shown) {
        window.SetFormMode(caption(what, step, steps), qint32(kPermille));
        m_shown = true;
    }
    const bool newStep = step != m_step;
    if (newStep) {
        window.setWindowTitle(caption(what, step, steps));
        m_step = step;
    }
    // Rounded down: 1 of 3 gives 333. A total of 0 counts as 0, and a done beyond the total stops
    // at 1000. The loop only steps forward, so a smaller value leaves the bar standing.
    const qint64 permille = total > 0 ? qMin(kPermille, done * kPermille / total) : 0;
    for (; m_permille < permille; ++m_permille)
        window.ProgInc();
    const QDateTime now = Clock::now();
    // A clock set back would hold the events up until it caught up again, hence the last test.
    if (newStep || !m_eventsRun.isValid() || m_eventsRun.msecsTo(now) >= kEventIntervalMs || now < m_eventsRun)
        runEvents();
}

void UpgradeProgressWindow::finish()
{
    if (m_shown)
        FrmProgress::Unload();
    m_shown = false;
}

void UpgradeProgressWindow::runEvents()
{
    m_eventsRun = Clock::now();
    // Before the login nothing but this window is open; the user's input waits for the upgrade's end.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
