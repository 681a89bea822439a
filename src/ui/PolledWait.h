#pragma once
#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>
#include <memory>

#include "ui/ServedWait.h"

class WaitWindow;

/// A wait for work that runs on the window's own thread and asks now and then whether it may go on
/// (the engine's progress question while it reads a file): the work may last no longer than its time
/// limit, and the user may stop it. The pointer shows the wait cursor meanwhile.
///
/// As long as the work is short, it runs undisturbed and the user's input waits for its end. Once it
/// has gone on past the window delay, the wait window (frmWait, ui/WaitWindow.h) shows the text with
/// its "취소" button, and every few hundredths of a second a question serves the window's events:
/// painting, timers and the wait window's input (it is application-modal, so no other window takes the
/// user's input meanwhile). Its cancel, Esc or close box stops the work at the next question. The
/// window closes when the wait ends.
class PolledWait {
public:
    /// A wait of at most `milliseconds` (0: the first question already finds the time up).
    PolledWait(qint64 milliseconds, QString text);
    ~PolledWait();
    PolledWait(const PolledWait&) = delete;
    PolledWait& operator=(const PolledWait&) = delete;

    /// Whether the work may go on: false once its time is up or the user stopped it, and from then on.
    bool proceed();
    /// Finished while the work may go on; TimedOut or Cancelled once it may not.
    ServedWait::End end() const { return m_end; }

    /// How long the work goes on before the window shows: 400 ms (tests shorten it).
    static void setWindowDelayMilliseconds(qint64 milliseconds);

private:
    void showWindow();

    QElapsedTimer m_clock;
    qint64 m_limit;
    QString m_text;
    ServedWait::End m_end = ServedWait::End::Finished;
    WaitControl m_control;
    std::unique_ptr<WaitWindow> m_window;
    /// When the events were last served (ms on the clock).
    qint64 m_served = 0;
    bool m_cursor = false;
};
