/*
 * Runs a nested event loop until the first ending (finish, time-out or cancel) is recorded in
 * m_end; later ones change nothing.
 */
#include "ui/ServedWait.h"

void WaitControl::cancel()
{
    if (m_cancelled)
        return;
    // Set before the signal goes out, so a slot that calls cancel() again returns at once.
    m_cancelled = true;
    emit cancelRequested();
}

ServedWait::ServedWait(qint64 milliseconds, WaitControl* control, Input input) : m_input(input)
{
    if (control) {
        // A control cancelled earlier emits nothing more, so its state is read here and run()
        // never enters the loop.
        if (control->cancelled())
            m_end = End::Cancelled;
        connect(control, &WaitControl::cancelRequested, this, [this] { end(End::Cancelled); });
    }
    m_timer.setSingleShot(true);
    // Never early: a wait that ends as timed out has used its whole time.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { end(End::TimedOut); });
    if (milliseconds >= 0)
        m_timer.start(int(qMin<qint64>(milliseconds, std::numeric_limits<int>::max())));
}

void ServedWait::end(End how)
{
    if (m_end)
        return;
    m_end = how;
    m_timer.stop();
    m_loop.quit();
}

void ServedWait::serveInput()
{
    if (m_input == Input::Served)
        return;
    m_input = Input::Served;
    // The loop runs again with the input served.
    m_loop.quit();
}

ServedWait::End ServedWait::run()
{
    // serveInput() quits the loop with m_end still empty, so exec starts again with the new flags.
    while (!m_end)
        m_loop.exec(m_input == Input::Served ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return *m_end;
}
