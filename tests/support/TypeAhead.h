#pragma once
#include <QObject>
#include <QString>
#include <deque>

/// A keyboard on which a whole sequence is typed at once, as the fastest clerk types: every stroke is
/// queued before the first arrives, and each press and each release reaches the program on a turn of the
/// event loop of its own, as the window system hands keys over. A key goes to the window that has the
/// keyboard at that moment (a window that a modal one blocks drops it, as it does on the screen); a
/// Hangul syllable is committed by the input method into whatever has the focus then.
class TypeAhead final : public QObject {
public:
    /// Queues strokes: an ASCII character as its key ('\n' as Enter, '\t' as Tab), any other character as
    /// a syllable the input method commits.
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
    struct Stroke {
        /// 0 for a syllable of the input method.
        int key = 0;
        bool press = true;
        QString text;
    };
    void next();
    void deliver(const Stroke& stroke);

    std::deque<Stroke> m_strokes;
};
