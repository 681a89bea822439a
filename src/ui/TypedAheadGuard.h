#pragma once
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <optional>

class InputClock;
class QWidget;

/// While it lives, a window that the program opens in the middle of the user's typing takes only the
/// keys pressed after it was shown.
///
/// A clerk types on without looking: the keys typed before the window appeared were meant for the boxes
/// of the window below and must neither act on it nor reach another window afterwards. Told apart by
/// when the key was made (its window-system stamp against the moment the window became the active
/// window, on the input clock): a key stamped no later than that moment is dropped, wherever it goes.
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
///    the window system handed over last, and is dropped when that key was typed ahead. Keys and composed
///    text made after it showed reach every window as always.
class TypedAheadGuard final : public QObject, public QAbstractNativeEventFilter {
public:
    enum class Kind { Question, Window };

    TypedAheadGuard(QWidget& window, InputClock& clock, Kind kind = Kind::Question);
    ~TypedAheadGuard() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool inWindow(QObject* object) const;
    /// Whether a key of this stamp was pressed before the window became the active one.
    bool stampedAhead(quint32 stamp) const;
    bool keyTypedAhead(const QEvent& event);
    bool composedAhead(const QEvent& event);

    QPointer<QWidget> m_window;
    InputClock& m_clock;
    Kind m_kind;
    /// Local time at which the window became the active window.
    std::optional<qint64> m_shown;
    /// A window to work in: whether the last key press the window system handed over was typed ahead.
    bool m_lastPressAhead = true;
    /// The window system hands keys over as X events, seen here before the input method takes them.
    bool m_nativeKeys = false;
};
