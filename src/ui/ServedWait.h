#pragma once
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QtGlobal>
#include <optional>

/// Lets a window follow a wait of its thread and stop it: the waiting work reports its progress through
/// progressed, and ends as cancelled as soon as cancel() is called (while it waits the window's events
/// are served, so a button or Esc can call it).
class WaitControl final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Stops the wait; it ends as cancelled. Later calls do nothing.
    void cancel();
    bool cancelled() const { return m_cancelled; }

signals:
    /// Units done so far, and the units announced in all (-1 when none were announced).
    void progressed(qint64 done, qint64 total);
    /// Emitted once, by cancel().
    void cancelRequested();

private:
    bool m_cancelled = false;
};

/// A wait of the window's thread that keeps serving its events (painting, timers, the network): it runs
/// the thread's events until finish() is called, its time is up or its control is cancelled. The user's
/// input is held back until the wait ends, unless it is served (a window that offers the control's
/// cancel and takes no other work meanwhile); a wait can start holding it back and serve it later, once
/// such a window shows.
class ServedWait final : public QObject {
public:
    enum class End { Finished, TimedOut, Cancelled };
    enum class Input { Held, Served };

    /// A wait of at most `milliseconds` (no limit of its own when negative), which control's cancel ends
    /// (none: no cancel).
    ServedWait(qint64 milliseconds, WaitControl* control, Input input = Input::Held);

    /// Ends the wait as finished (a later end changes nothing).
    void finish() { end(End::Finished); }
    /// From now on the user's input is served too.
    void serveInput();
    /// Runs the events until the wait ends and says how it ended; at once when it has ended already or
    /// its control was cancelled before.
    End run();

private:
    void end(End how);

    QEventLoop m_loop;
    QTimer m_timer;
    std::optional<End> m_end;
    Input m_input;
};
