#pragma once
#include <QObject>
#include <QPointer>
#include <optional>

class InputClock;
class QWidget;

/// While it lives, a window that asks the user something (a question box) takes only the keys pressed
/// after it was shown, and no other window takes any key.
///
/// A clerk types on without looking: the keys typed before the box appeared were meant for the boxes of
/// the window below and must neither answer the question nor reach another window afterwards. Told
/// apart by when the key was made (its window-system stamp against the moment the box became the active
/// window, on the input clock): a key stamped no later than that moment is dropped. A key that the input
/// method hands on (it carries no stamp and does not come from the window system) was pressed while a box
/// that takes the input method had the focus, never the question's own buttons: it is dropped too, as is
/// every key and composed text sent to a window other than the box while it runs (the input method hands
/// its keys to whatever has the focus when it is done with them).
class TypedAheadGuard final : public QObject {
public:
    TypedAheadGuard(QWidget& box, InputClock& clock);
    ~TypedAheadGuard() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inBox(QObject* object) const;
    bool typedAhead(const QEvent& event);

    QPointer<QWidget> m_box;
    InputClock& m_clock;
    /// Local time at which the box became the active window.
    std::optional<qint64> m_shown;
};
