/*
 * Runs a time limit, a cancel button and a wait cursor from inside the work itself. The
 * constructor starts the clock, each call of proceed() may serve events and settle the end, and
 * the destructor takes window and cursor away. Once the end is no longer Finished, it stays.
 */
#include "ui/PolledWait.h"

#include <QApplication>
#include <QCursor>

#include "ui/WaitWindow.h"

namespace {

qint64 g_windowDelayMilliseconds = 400;

/// How often a question serves the window's events once the wait window shows.
constexpr qint64 kServeEveryMs = 20;

}  // namespace

void PolledWait::setWindowDelayMilliseconds(qint64 milliseconds)
{
    g_windowDelayMilliseconds = milliseconds;
}

PolledWait::PolledWait(qint64 milliseconds, QString text) : m_limit(milliseconds), m_text(std::move(text))
{
    m_clock.start();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_cursor = true;
    }
}

PolledWait::~PolledWait()
{
    m_window.reset();
    if (m_cursor)
        QGuiApplication::restoreOverrideCursor();
}

bool PolledWait::proceed()
{
    // An end once reached is kept: later calls serve no more events.
    if (m_end != ServedWait::End::Finished)
        return false;
    const qint64 elapsed = m_clock.elapsed();
    // With a delay of 400, a question at 405 ms serves events, one at 415 does not, one at 425
    // does.
    if (elapsed >= g_windowDelayMilliseconds && elapsed - m_served >= kServeEveryMs) {
        showWindow();
        m_served = elapsed;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // Checked after the events, so a cancel they brought counts at once, and ahead of the time
    // limit.
    if (m_control.cancelled())
        m_end = ServedWait::End::Cancelled;
    else if (m_clock.elapsed() >= m_limit)
        m_end = ServedWait::End::TimedOut;
    return m_end == ServedWait::End::Finished;
}

void PolledWait::showWindow()
{
    if (m_window || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    m_window = std::make_unique<WaitWindow>(m_text, m_control, QApplication::activeWindow());
    m_window->show();
    m_window->activateWindow();
    // The pointer says that the window takes clicks while the work goes on.
    if (m_cursor)
        QGuiApplication::changeOverrideCursor(QCursor(Qt::BusyCursor));
}
