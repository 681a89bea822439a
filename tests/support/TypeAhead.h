#pragma once
#include <QObject>
#include <QString>
#include <deque>

/// A keyboard on which a whole sequence is typed at once, as the fastest clerk types: every stroke is
/// queued before the first arrives, and each stroke reaches the program on a turn of the event loop of its
/// own, as the window system hands keys over.
///
/// Plainly (the default), a key press and its release go to the window that has the keyboard at that
/// moment (a window that a modal one blocks drops them, as it does on the screen), and a Hangul syllable
/// is committed at once into whatever has the focus then.
///
/// Through the input method (throughInputMethod()), the strokes arrive as a Korean input method such as
/// ibus-hangul delivers them while a box that takes the input method has the focus: each jamo key
/// updates the syllable being composed (preedit), a syllable is committed when the next one begins or a
/// key that is no jamo comes, and such a key (a digit, Enter, F2) is handed on after the commit, not by
/// the window but straight to the widget that has the focus, as the input method forwards it. Each of
/// these goes to whatever has the focus when it arrives.
class TypeAhead final : public QObject {
public:
    /// The strokes arrive through the input method.
    TypeAhead& throughInputMethod();
    /// Queues strokes: an ASCII character as its key ('\n' as Enter, '\t' as Tab), any other character as
    /// a Hangul syllable.
    TypeAhead& text(const QString& text);
    /// Queues a press and a release of the key.
    TypeAhead& key(Qt::Key key);
    /// Starts the typing: the strokes arrive while the event loop runs.
    void type();
    /// Delivers every stroke now, one after the other, as the window system hands over keys that came in
    /// while the program was busy: all of them before anything the program posted meanwhile (a cell
    /// editor's queued commit, a timer) runs.
    void typeAtOnce();
    /// Every stroke has arrived (or was dropped by the window it was meant for).
    bool done() const { return m_strokes.empty(); }

protected:
    bool event(QEvent* event) override;

private:
    enum class Kind { Key, Commit, Preedit };
    struct Stroke {
        Kind kind = Kind::Key;
        int key = 0;
        bool press = true;
        QString text;
        /// Handed straight to the focused widget (forwarded by the input method).
        bool forwarded = false;
    };
    void syllable(QChar syllable);
    void commitComposed();
    void next();
    static void deliver(const Stroke& stroke);

    std::deque<Stroke> m_strokes;
    bool m_inputMethod = false;
    /// The syllable being composed (through the input method).
    QString m_composed;
};
