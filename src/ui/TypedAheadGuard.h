#pragma once
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <set>

#include "ui/KeyKinds.h"

class InputClock;
class QWidget;

/// While it lives, a window that the program opens in the middle of the user's typing takes none of the
/// keys typed blind.
///
/// A clerk types on without looking: the keys typed before the window appeared were meant for the boxes
/// of the window below and must neither act on it nor reach another window afterwards. Told apart by
/// when the key was made (its window-system stamp against the moment the window became the active
/// window, on the input clock): a key stamped no later than that moment is dropped, wherever it goes. It
/// tells nothing of whether the clerk has seen the window, but counts in the clerk's rhythm.
///
/// A window the clerk did not ask for (a question, a refusal, a chooser that a lookup opened because a
/// name matched several records, the stored record a list opened on Enter) also takes none of the keys
/// the clerk types on without having seen it. Whether the clerk has is judged from what the clerk does
/// (KeyKind), not from a fixed pause: a slow typist's keys come far apart and still are typed blind.
///  - At first the window stands in the burst the clerk was typing when it showed. A key that types into a
///    box of the window after a pause in the clerk's own rhythm (InputClock::pausedBefore: a gap clearly
///    longer than the gaps between the keys just before it) opens it. A key that answers or chooses (Enter,
///    the space bar, a function key, Tab, ...) opens it only on the evidence that the clerk has read it:
///    the window has stood on screen for kReadingMs by the time the key was pressed, and the key came after
///    a look away from the keys (InputClock::lookedBefore: a break of twice the rhythm), not merely after a
///    gap that an uneven hand makes now and then; the first key a clerk types on blind into a window need
///    not be one that types. Otherwise a key that types and means nothing to the window shows that the
///    clerk typed on blind; a key that moves (an arrow, Page Up/Down, Home, End) or Esc shows that the
///    clerk looks: it is taken and opens the window; any other key is dropped. The beep of an answer
///    dropped is what makes a clerk look: the same answer pressed again, with no other key between, once
///    the clerk could have heard the beep and read the window (kReadingMs after it), opens it. A key
///    pressed at the window and dropped sets no pace: the pause and the look the next key needs are
///    counted from the clerk's typing before it (InputClock::leaveOutOfRhythm).
///  - Open: every key is taken, except a key that types and means nothing to the window: the clerk typed
///    on blind after all.
///  - Blind: no key that answers, chooses or types is taken, after any pause; a key that moves, Esc, or a
///    click of the mouse in the window is taken and opens it.
/// A key that types means something only where the focus is on a box that takes text (an entry box, an
/// editable combo box, a text or spin box, a grid whose current cell takes typing): in a question, a
/// refusal, or a chooser whose focus is on its list it means nothing. A question's answers by their
/// letters (Y and N, which a message box takes without Alt) answer it. Modifiers alone, the Hangul and
/// Hanja keys and the locks are never judged. The first key dropped sounds the system's beep; after it, so
/// does every answer dropped while the window stands in the burst that was pressed kReadingMs or more after
/// the beep before: a clerk who answers and is not served hears so each time, the keys typed on right
/// behind a beep add none. The window stays on screen. A window the clerk asked for (a function key, a
/// button, a click or a menu opened it) takes every key pressed after it showed.
///
/// On the X window system the keys are judged as the window system hands them over, behind the key
/// pacer (KeyPacer::installBehind) and before the input method sees them, by the keysym the server's
/// keyboard map gives their code (XKeyboardMap): a key dropped there composes nothing. Elsewhere they are
/// judged as Qt delivers them.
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
        /// Those pressed once the clerk has seen the window: a window the program put up while the clerk
        /// may be typing.
        KeysOnceSeen,
    };
    /// Whether the clerk has seen the window, as far as the keys tell.
    enum class Seen {
        /// Not yet known: the window stands in the burst of typing it opened in.
        Burst,
        /// The clerk looks at the window.
        Open,
        /// The clerk typed on blind.
        Blind,
    };

    /// What Esc is to the window: a key that shows that the clerk looks (it closes a chooser, answers a
    /// question no, and closes a refusal), or its answer (a wait window's Esc stops the save or the read
    /// that waits: an Esc typed on blind, meant to close the window below once saved, must not stop it).
    enum class Escape { ShowsALook, Answers };

    /// How long a window stands on screen before a key answers it as read: no one reads a question or a
    /// list of goods and answers it in less.
    static constexpr quint32 kReadingMs = 700;

    TypedAheadGuard(QWidget& window, InputClock& clock, Kind kind = Kind::Question, Takes takes = Takes::KeysOnceSeen,
                    Escape escape = Escape::ShowsALook);
    ~TypedAheadGuard() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    /// Tests: what sounds the beep instead of the system (empty: the system's beep).
    static void setBeep(std::function<void()> beep);

    /// Whether the clerk has seen the window, as far as the keys told so far.
    Seen seen() const { return m_seen; }

private:
    bool inWindow(QObject* object) const;
    /// Whether a key of this stamp was pressed before the window became the active one.
    bool stampedAhead(quint32 stamp) const;
    /// Whether the window had stood on screen long enough to be read when the key of this stamp was pressed.
    bool readBy(quint32 stamp) const;
    /// Whether the key of this stamp was pressed long enough after the window last beeped for the clerk to
    /// have heard the beep and looked (kReadingMs); false before it beeped.
    bool heardBeepBy(quint32 stamp) const;
    /// Whether the window takes the key `key` (its X key code, or elsewhere Qt's key) of this kind pressed
    /// at stamp; a press noted moves the window on to what the key shows of the clerk. A letter that is an
    /// access key of a question's buttons answers it.
    bool takes(quint32 stamp, KeyKind kind, bool notePress, int letter, int key);
    /// What a key of this kind, of this letter (Qt's key of a Latin letter), is to the window.
    KeyKind meaningTo(KeyKind kind, int letter) const;
    /// Whether the focus of the window is on a box that takes what is typed.
    bool focusTakesText() const;
    /// Whether the window's own keys are judged now: before it shows, and while it (not a window it
    /// opened) is the active window.
    bool judgingNow() const;
    bool keyDropped(const QEvent& event);
    void dropped();

    QPointer<QWidget> m_window;
    InputClock& m_clock;
    Kind m_kind;
    Takes m_takes;
    Escape m_escape;
    /// Local time at which the window became the active window.
    std::optional<qint64> m_shown;
    /// The stamp of the last key press judged, whether it was taken, and whether it was an answer dropped
    /// while the window waited for the clerk's look.
    std::optional<quint32> m_judged;
    bool m_judgedTaken = false;
    bool m_judgedAnswerRefused = false;
    /// The key of the last key press judged, when it was an answer dropped while the window waited for the
    /// clerk's look: the clerk who presses it again after the beep answers.
    std::optional<int> m_refusedAnswer;
    Seen m_seen = Seen::Burst;
    /// Whether the last key press the window system handed over was dropped (what the input method makes
    /// of it next is dropped too).
    bool m_lastPressDropped = true;
    /// The window system hands keys over as X events, judged here before the input method takes them.
    bool m_nativeKeys = false;
    /// The keys whose press was dropped there (or, elsewhere, Qt's keys), until their release is dropped too.
    std::set<quint8> m_droppedKeys;
    std::set<int> m_droppedQtKeys;
    bool m_beeped = false;
    /// When the window last beeped, on the window system's clock.
    std::optional<quint32> m_beepedAt;
};
