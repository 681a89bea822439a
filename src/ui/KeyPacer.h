#pragma once
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>
#include <xcb/xcb.h>

/// Hands the keys of the X window system to the program one at a time: a key reaches Qt, and through it
/// the input method, only once the program has taken in what the input method made of the key before;
/// what the user does after a key (a click, the focus given to another program, the window manager's
/// request to close a window) reaches the program after the key, in the order it was done.
///
/// Qt hands each key to the input method as it reads the key from the X server, while the program takes
/// in what the input method made of it (text composed, keys handed on) a turn of the event loop later.
/// When the program is late, Qt reads all the keys that waited in one go: the Korean input method has
/// then composed the start of the next word before the program has handled the Enter or F2 typed ahead
/// of it. The program's move to the next box tells the input method to reset (Qt does so at every change
/// of the focus, and when a box's text is set while it composes), and the reset ends the syllable being
/// composed half-way: 광주 arrives as "과ㅇ주". Kept to the program's pace, the input method has seen no
/// key after the Enter when the move resets it, however late the program is.
///
/// An event that arrives while the program has not yet taken in the results of the key before, or while
/// an earlier event is kept, is kept, and sent again to the program's window through the X server once
/// the program has, in the order it came; Qt then reads it as it reads any (an event sent again carries
/// its modifiers, its position and its time stamp with it). Kept so are the keys, the mouse's buttons,
/// moves and crossings of windows, the focus leaving the program or coming back to it, and the window
/// manager's requests to close, activate or focus a window. A move of the focus from one window of the
/// program to another, which the program asks for as it opens or closes a window, is taken in at once:
/// the keys typed after the key that opened a window belong to that window.
///
/// A window the program opens modally takes the keys typed right behind what opened it: until it has the
/// focus, the keys wait. Qt hands a key to the input method and the window that have the focus when it
/// reads the key, and leaves the window a modal one blocks without any; where a window manager gives the
/// focus (Qt asks it to), that takes a while, more on a busy computer, and the keys read meanwhile would
/// be lost or composed for the window below. Once the window system shows the modal window, the program
/// gives it the focus itself, as Qt does where there is no window manager, while the focus is on one of
/// its own windows. Keys wait for the focus no longer than kFocusWaitMs.
class KeyPacer final : public QObject, public QAbstractNativeEventFilter {
public:
    /// How long keys wait for the focus to reach a modal window the program opened.
    static constexpr int kFocusWaitMs = 2000;

    /// What the pacer needs of the window system.
    struct WindowSystem {
        /// Sends a kept event to the program again; it may readdress a key to another window of the
        /// program. The number of the request that sent it, or none when no window of the program can take
        /// it: the event is dropped, as the window system drops an event for a window that is gone.
        std::function<std::optional<uint32_t>(xcb_raw_generic_event_t& event)> resend;
        /// Whether a change of the keyboard focus keeps it within the program: the focus is on a window
        /// of the program now, or the window that lost it is one the program has closed.
        std::function<bool(const xcb_raw_generic_event_t& change)> focusStaysInProgram;
        /// The window manager's protocols and the messages among them that close or focus a window, and
        /// its request to activate a window.
        xcb_atom_t protocols = XCB_NONE;
        xcb_atom_t deleteWindow = XCB_NONE;
        xcb_atom_t takeFocus = XCB_NONE;
        xcb_atom_t activeWindow = XCB_NONE;
        /// Whether the focus the keys go to is awaited: the window that has it is blocked by a modal window
        /// the program shows (none: never).
        std::function<bool()> focusAwaited{};
        /// Gives the focus to the modal window the program shows, if the window system shows it and the
        /// focus is on a window of the program.
        std::function<void()> focusModalWindow{};
        /// How long keys wait for the focus at the most.
        int focusWaitMs = kFocusWaitMs;
    };

    /// A pacer on the window system given (tests), not installed anywhere.
    explicit KeyPacer(WindowSystem system, QObject* parent = nullptr);
    ~KeyPacer() override;

    /// Installs a pacer on the application being made, sending kept events to the program's own windows
    /// through the X server; on another window system it lets every event pass.
    static void install();
    /// Installs this pacer on the application, ahead of every native event filter, as the program's pacer.
    void installOnApplication();
    /// The pacer installed on the application, if any.
    static KeyPacer* program();
    /// Installs a native event filter that is to see the events of the window system as the program takes
    /// them in: behind the program's pacer, so that it sees a kept event only once the pacer sends it
    /// again, after the events made before it. Filters that judge the user's input by the events that came
    /// before (the typed-ahead guards, the input clock) are installed so. Without a pacer, as any filter.
    static void installBehind(QAbstractNativeEventFilter& filter);

    /// The pacer keeps nothing, and the program has taken in the results of every event that passed.
    bool idle() const;
    /// The focus moved within the program (or the wait for it is over): keys that waited for it go on.
    void focusMoved();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool event(QEvent* event) override;

private:
    /// How an event of the user's is taken in: after what came before it; paced events also hold back
    /// the next one until the program has taken in their results.
    enum class Order { Free, InTurn, Paced };
    Order orderOf(const xcb_generic_event_t& event) const;
    /// A change of the keyboard focus, or the window manager's request to activate or focus a window.
    bool movesFocus(const xcb_raw_generic_event_t& event) const;
    /// The window manager's request to close a window.
    bool closesWindow(const xcb_raw_generic_event_t& event) const;
    /// Takes the next kept event out once the program has had the turns of the event loop given.
    void passed(int turns);
    void sendNext();
    /// Whether a key must wait for the focus to reach the modal window the program opened; starts the wait.
    bool awaitsFocus();

    WindowSystem m_system;
    /// Events that arrived while the program was taking in an earlier one, oldest first.
    std::deque<xcb_raw_generic_event_t> m_kept;
    /// The event sent again, until Qt reads it, and the number of the request that sent it.
    std::optional<xcb_raw_generic_event_t> m_sent;
    uint32_t m_sentRequest = 0;
    /// The turns of the event loop until the program has taken in the results of the event that passed
    /// last (none: it has).
    int m_turnsLeft = 0;
    /// Keys wait for the focus to reach a modal window (until the timer runs out: then the wait is over).
    bool m_focusWaiting = false;
    bool m_focusWaitOver = false;
    QTimer m_focusWait;
};
