#pragma once
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <set>

class InputClock;
class QWidget;

/// While it lives, a window that the program opens in the middle of the user's typing takes none of the
/// keys typed blind.
///
/// A clerk types on without looking: the keys typed before the window appeared were meant for the boxes
/// of the window below and must neither act on it nor reach another window afterwards. Told apart by
/// when the key was made (its window-system stamp against the moment the window became the active
/// window, on the input clock): a key stamped no later than that moment is dropped, wherever it goes.
///
/// A window the clerk did not ask for (a question, a refusal, a chooser that a lookup opened because a
/// name matched several records) also takes none of the keys of the burst the clerk was typing when it
/// showed: a clerk who types at an ordinary pace has typed several more keys before noticing it. Those
/// keys are dropped, with the system's beep at the first, until the clerk pauses (kPauseMs between two
/// key presses); the key after the pause, and every key after it, reach the window. A clerk who looks
/// and answers at once pauses anyway: the answer is taken as it comes. A window the clerk asked for (a
/// function key or a button opened it) takes every key pressed after it showed.
///
/// On the X window system the keys are judged as the window system hands them over, behind the key
/// pacer (KeyPacer::installBehind) and before the input method sees them: a key dropped there composes
/// nothing. Elsewhere they are judged as Qt delivers them.
///
/// Two kinds of window:
///  - A question (a message box) asks something and has no box that takes the input method. A key the
///    input method hands on (it carries no stamp and does not come from the window system) was pressed
///    while a box below had the focus: it is dropped, as is every key and composed text sent to a window
///    other than the question while it asks (the input method hands its keys to whatever has the focus
///    when it is done with them).
///  - A window to work in: a chooser (a search window, the calendar, the zip-code window, ...) that lets
///    the user pick something for the window below, or the edit window of a stored record. It may have
///    boxes that take the input method, and opens windows of its own (an edit window, a question, a
///    drop-down list). What the input method composes or hands on carries no stamp: it comes from the key
///    the window system handed over last, and is dropped when that key was dropped. Keys and composed
///    text taken reach every window as always.
class TypedAheadGuard final : public QObject, public QAbstractNativeEventFilter {
public:
    enum class Kind { Question, Window };
    /// The keys typed after the window showed that it takes.
    enum class Takes {
        /// Every one: a window the clerk asked for.
        KeysAfterShown,
        /// Those after the clerk paused: a window the program put up while the clerk may be typing.
        KeysAfterAPause,
    };

    /// The pause between two key presses that ends a burst of typing. Typing at 200 ms a key, a slow
    /// typist's pace, is one burst with room to spare for an uneven hand; a clerk who reads a window and
    /// answers it presses the first key 0.4 s or more after the key that opened it.
    static constexpr quint32 kPauseMs = 350;

    TypedAheadGuard(QWidget& window, InputClock& clock, Kind kind = Kind::Question,
                    Takes takes = Takes::KeysAfterAPause);
    ~TypedAheadGuard() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    /// Tests: what sounds the beep instead of the system (empty: the system's beep).
    static void setBeep(std::function<void()> beep);

private:
    bool inWindow(QObject* object) const;
    /// Whether a key of this stamp was pressed before the window became the active one.
    bool stampedAhead(quint32 stamp) const;
    /// Whether the window takes the key pressed at stamp; a press noted ends or continues the burst.
    bool takes(quint32 stamp, bool notePress);
    /// Whether the window's own keys are judged now: before it shows, and while it (not a window it
    /// opened) is the active window.
    bool judgingNow() const;
    bool keyDropped(const QEvent& event);
    void dropped();

    QPointer<QWidget> m_window;
    InputClock& m_clock;
    Kind m_kind;
    Takes m_takes;
    /// Local time at which the window became the active window.
    std::optional<qint64> m_shown;
    /// The stamp of the last key press noted, and whether it was taken.
    std::optional<quint32> m_previous;
    bool m_previousTaken = false;
    /// The clerk paused after the window showed: every key from then on is taken.
    bool m_paused = false;
    /// Whether the last key press the window system handed over was dropped (what the input method makes
    /// of it next is dropped too).
    bool m_lastPressDropped = true;
    /// The window system hands keys over as X events, judged here before the input method takes them.
    bool m_nativeKeys = false;
    /// The keys whose press was dropped there, until their release is dropped too.
    std::set<quint8> m_droppedKeys;
    bool m_beeped = false;
};
