#pragma once
#include <QElapsedTimer>
#include <QtGlobal>
#include <functional>
#include <memory>

#include "ui/ServedWait.h"

class WaitWindow;

/// The time one user action (a login, a send) may spend waiting on the maker's servers, shared by all
/// of its waits: every connect, statement and address fetch of the action gets what is left of the
/// budget as its time-out, and what it waited is taken off. The time the user spends reading a message
/// box between two waits is not counted. Once nothing is left, a further wait does not start and fails
/// as timed out at once.
///
/// The waits run on the window's thread, which keeps serving its events meanwhile (painting, timers;
/// ui/ServedWait.h); while one runs the pointer shows the wait cursor. The user's input waits until the
/// wait ends, unless the wait goes on past the window delay: then the wait window (ui/WaitWindow.h)
/// shows with its "취소" button, takes the user's input alone, and a cancel ends the wait at once; the
/// action is then stopped: every further wait of it fails at once without starting, as cancelled.
///
/// A budget counts only while a Use of it is open. Without any, each wait gets a whole action budget of
/// its own.
class WaitBudget {
public:
    /// A fresh budget of the given milliseconds (the action budget unless told).
    explicit WaitBudget(qint64 milliseconds = actionMilliseconds()) : m_left(milliseconds) {}

    /// Milliseconds not yet waited.
    qint64 left() const { return m_left; }
    /// Whether the user stopped the action's waits.
    bool cancelled() const { return m_control.cancelled(); }
    /// Whether the user stopped the waits of the action in use (false when none is).
    static bool actionCancelled();

    /// The budget of one user action: 10,000 ms (tests shorten it).
    static void setActionMilliseconds(qint64 milliseconds);
    static qint64 actionMilliseconds();
    /// How long a wait goes on before its window shows: 400 ms (tests shorten it).
    static void setWindowDelayMilliseconds(qint64 milliseconds);

    /// Makes the budget the one the waits draw on until the Use ends. While another budget is in use,
    /// that one stays in force (an action inside an action adds no time).
    class Use {
    public:
        explicit Use(WaitBudget& budget);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        bool m_installed = false;
    };

    /// One wait: its time-out is what is left of the budget in use; on its end the time it took is
    /// taken off.
    class Wait {
    public:
        Wait();
        ~Wait();
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;

        /// Milliseconds this wait may take; 0 when nothing is left (the wait must not start).
        qint64 milliseconds() const { return m_timeout; }
        /// True when the wait must not start: no time left, or the action was cancelled.
        bool exhausted() const { return m_timeout <= 0; }
        /// Whether the user cancelled the action's waits.
        bool cancelled() const { return m_control->cancelled(); }
        /// True once the wait has used its time, or it was cancelled.
        bool over() const;
        /// The time-out in whole seconds for a library that counts in seconds: rounded down, and at
        /// least 1 (so the last wait may overrun the budget by less than a second).
        unsigned int seconds() const;

        /// Serves the window's events until the wait that `arm` sets up ends (arm connects what it waits
        /// for to ServedWait::finish), for no longer than this wait has left; the wait window shows once
        /// the wait has gone on past the window delay. Returns how it ended.
        ServedWait::End serve(const std::function<void(ServedWait&)>& arm);

    private:
        void showWindow();

        QElapsedTimer m_clock;
        qint64 m_timeout = 0;
        bool m_cursor = false;
        bool m_ranOut = false;
        WaitControl* m_control = nullptr;
        std::unique_ptr<WaitControl> m_ownControl;
        std::unique_ptr<WaitWindow> m_window;
    };

private:
    qint64 m_left;
    WaitControl m_control;
};
