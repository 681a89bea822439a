/*
 * Charges waits against a shared allowance of milliseconds. A Use puts its budget in g_inUse; a
 * Wait built while it is there takes its time-out from what is left, and its destructor subtracts
 * the time spent. Between the two, serve() can run a wait and open the cancel window after a
 * delay.
 */
#include "tools/WaitBudget.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>

#include "ui/WaitWindow.h"

namespace {

qint64 g_actionMilliseconds = 10000;
qint64 g_windowDelayMilliseconds = 400;
WaitBudget* g_inUse = nullptr;

}  // namespace

void WaitBudget::setActionMilliseconds(qint64 milliseconds)
{
    g_actionMilliseconds = milliseconds;
}

qint64 WaitBudget::actionMilliseconds()
{
    return g_actionMilliseconds;
}

void WaitBudget::setWindowDelayMilliseconds(qint64 milliseconds)
{
    g_windowDelayMilliseconds = milliseconds;
}

bool WaitBudget::actionCancelled()
{
    return g_inUse && g_inUse->cancelled();
}

WaitBudget::Use::Use(WaitBudget& budget)
{
    // Only the outermost Use installs its budget; m_installed keeps the end of an inner one from
    // clearing the pointer.
    if (!g_inUse) {
        g_inUse = &budget;
        m_installed = true;
    }
}

WaitBudget::Use::~Use()
{
    if (m_installed)
        g_inUse = nullptr;
}

WaitBudget::Wait::Wait()
{
    if (g_inUse) {
        m_control = &g_inUse->m_control;
        // An overrun can leave m_left below zero, so it is raised to 0, which exhausted() reports.
        m_timeout = m_control->cancelled() ? 0 : qMax<qint64>(0, g_inUse->m_left);
    } else {
        m_ownControl = std::make_unique<WaitControl>();
        m_control = m_ownControl.get();
        m_timeout = g_actionMilliseconds;
    }
    m_clock.start();
    if (m_timeout > 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_cursor = true;
    }
}

WaitBudget::Wait::~Wait()
{
    m_window.reset();
    if (m_cursor)
        QGuiApplication::restoreOverrideCursor();
    // A wait that ran out used all of its time, however the clocks round.
    if (g_inUse)
        g_inUse->m_left -= m_ranOut ? qMax(m_clock.elapsed(), m_timeout) : m_clock.elapsed();
}

bool WaitBudget::Wait::over() const
{
    return m_control->cancelled() || m_clock.elapsed() >= m_timeout;
}

unsigned int WaitBudget::Wait::seconds() const
{
    // 2700 ms gives 2 and 400 ms gives 1.
    return unsigned(qMax<qint64>(1, m_timeout / 1000));
}

void WaitBudget::Wait::showWindow()
{
    if (m_window || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    m_window = std::make_unique<WaitWindow>(QStringLiteral("서버의 응답을 기다리고 있습니다.\r\n기다리지 않으려면 [취소]를 누르세요."),
                                            *m_control, QApplication::activeWindow());
    m_window->show();
    m_window->activateWindow();
    // The pointer says that the window takes clicks while the wait goes on.
    if (m_cursor)
        QGuiApplication::changeOverrideCursor(QCursor(Qt::BusyCursor));
}

ServedWait::End WaitBudget::Wait::serve(const std::function<void(ServedWait&)>& arm)
{
    // Several calls within one Wait share its time-out, since each gets only the remainder.
    ServedWait wait(qMax<qint64>(0, m_timeout - m_clock.elapsed()), m_control);
    QTimer window;
    window.setSingleShot(true);
    QObject::connect(&window, &QTimer::timeout, &wait, [this, &wait] {
        showWindow();
        if (m_window)
            wait.serveInput();
    });
    // An earlier call may have opened the window already, so input is served at once. Otherwise
    // the delay counts from the start of the Wait: 400 ms with 150 elapsed leaves 250.
    if (m_window)
        wait.serveInput();
    else
        window.start(int(qBound<qint64>(0, g_windowDelayMilliseconds - m_clock.elapsed(), m_timeout)));
    arm(wait);
    const ServedWait::End end = wait.run();
    // Makes the destructor charge at least m_timeout: 9998 ms measured of 10000 leaves 0, not 2.
    if (end == ServedWait::End::TimedOut)
        m_ranOut = true;
    return end;
}
