#pragma once
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "support/Readiness.h"

class QDialog;
class QPoint;
class QProcess;
class QWidget;
struct xcb_connection_t;

/// The cases that type through a real Korean input method: they run on the virtual X screen that
/// scripts/test.sh starts, with ibus-daemon and its Hangul engine (2-set layout, Hangul mode), and send
/// their keys through the X server, as a keyboard does. Their suites are named "...RealImeTest"; CTest
/// runs them one at a time, under the xcb platform with the ibus input method.
namespace RealInputMethod {

/// Called before the application is made: under the xcb platform, points the program at the display,
/// the ibus input method and the session bus that scripts/test.sh started; without them (the tests run
/// another way) the program runs offscreen and the cases skip.
void prepare();
/// The program runs on that display with the input method.
bool ready();

/// In a sequence of keys, a pause of the typist of ms milliseconds.
QString pause(int ms);
/// A pause long enough to end a burst of typing and to read the window that a key before it opened (0.8 s):
/// the window takes the keys after it, an Enter as well (TypedAheadGuard).
extern const QString kPause;

/// The X key names of a sequence: each argument that names a key ("Return", "F2", "Escape", "space") is
/// taken as it is, any other is split into one key a character (2-set keys such as "zmffoavm" for
/// 클램프, digits).
QStringList keys(std::initializer_list<const char*> parts);
/// The X screen has a window manager (scripts/ime-test-session.sh started it).
bool hasWindowManager();

/// While it lives, and for ms milliseconds at the most, the window manager of the X screen stands still,
/// as on a busy computer: the windows the program shows meanwhile are not yet shown nor given the focus.
class SlowWindowManager final {
public:
    explicit SlowWindowManager(int ms);
    ~SlowWindowManager();
    SlowWindowManager(const SlowWindowManager&) = delete;
    SlowWindowManager& operator=(const SlowWindowManager&) = delete;

private:
    void goOn();
    qint64 m_pid = 0;
    QTimer m_timer;
};

/// The keys of a sequence typed paceMs apart, each gap anywhere within spreadPercent of the pace either
/// way (the same gaps for the same seed), as pauses between them: typed with type(..., 0). A pause that
/// stands in the sequence stands for the gap after the key before it.
QStringList paced(const QStringList& keys, int paceMs, int spreadPercent = 0, quint32 seed = 1);

/// Starts typing the keys through the X server to the window that has the keyboard, a press and a
/// release each, delayMs apart (0: as fast as the server takes them), pausing where a pause stands among
/// them; the process ends when all are sent.
std::unique_ptr<QProcess> type(const QStringList& keys, int delayMs);

/// Keys typed through the X server in parts while the program's thread is held, as a busy computer holds
/// it: each part is typed while the program waits, so that when it goes on, every key of the part has
/// reached it and waits to be read. The first part is typed by start(), each next one when the program
/// comes to the next hold point (an event that holdAt picks, such as the focus entering a box, before the
/// program handles it), until no part is left. Split a word between parts to have the program go on in
/// the middle of a syllable.
class HeldTyping final : public QObject {
public:
    using HoldAt = std::function<bool(QObject* watched, QEvent* event)>;
    HeldTyping(QList<QStringList> parts, int delayMs, HoldAt holdAt);
    ~HeldTyping() override;

    /// Types the first part.
    void start();
    /// Every part has been typed; false if xdotool failed.
    bool done() const { return m_next == m_parts.size() && m_failed.isEmpty(); }
    /// What went wrong with typing, if anything.
    QString failure() const { return m_failed; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void typeNext();

    QList<QStringList> m_parts;
    int m_delayMs;
    HoldAt m_holdAt;
    qsizetype m_next = 0;
    QString m_failed;
};

/// A hold point: the focus entering a text box of the window (an entry box, a grid's cell editor).
HeldTyping::HoldAt focusEntersTextBoxOf(QWidget& window);

/// What a user does at the keyboard and the mouse, as the arguments of one xdotool command, made when it
/// is done (a position on the screen is read then).
using Action = std::function<QStringList()>;
/// Keys typed, delayMs apart (0: as fast as the server takes them).
Action typing(const QStringList& keys, int delayMs);
/// A left click at a point of the screen.
Action clickAt(std::function<QPoint()> globalPoint);
/// A left click in the middle of a widget.
Action clickOn(QWidget& widget);
/// The keyboard focus given to a window of the X server (of the program or of another program), as the
/// window manager gives it when the user clicks that window.
Action focusTo(quint32 window);

/// Waits until the window shows and gives it the keyboard focus of the X server, as a click on it does:
/// Qt asks for the focus of a window only once it has seen it shown, which a busy program sees late, so
/// that keys typed before would reach the window below. Empty, or what went wrong.
QString giveKeyboardTo(QWidget& window);

/// Waits, turning the event loop, until the program has taken in every event the X server made so far
/// (the keys typed, the clicks), and what the input method made of them: a message sent to the program
/// through the server comes after them, and once the program has read it the key pacer has sent again
/// what it kept. Empty, or what went wrong.
QString waitUntilTakenIn(int timeoutMs = Readiness::kCeilingMs);

/// Does the actions in turn as on a computer that is not busy: the program's event loop turns while each
/// is done and until the program has taken in every event it caused. Empty, or what went wrong.
QString act(const QList<Action>& actions);
/// The actions done as act() does them (held false), or all at once while the program's thread is held,
/// so that the program finds every event they caused waiting when it goes on (held true). Empty, or
/// what went wrong.
QString act(const QList<Action>& actions, bool held);

/// The same done in parts while the program's thread is held, as HeldTyping types its parts: the first
/// part by start(), each next one when the program comes to the next hold point.
class HeldActions final : public QObject {
public:
    using HoldAt = HeldTyping::HoldAt;
    HeldActions(QList<QList<Action>> parts, HoldAt holdAt);
    ~HeldActions() override;

    void start();
    bool done() const { return m_next == m_parts.size() && m_failed.isEmpty(); }
    QString failure() const { return m_failed; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void doNext();

    QList<QList<Action>> m_parts;
    HoldAt m_holdAt;
    qsizetype m_next = 0;
    QString m_failed;
};

/// A window of another program on the X screen (a client of the server of its own, as another program
/// is): the focus can be given to it, and it keeps the keys it is given.
class OtherProgram final {
public:
    OtherProgram();
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    /// Connected, with its window shown.
    bool ready() const { return m_window != 0; }
    quint32 window() const { return m_window; }
    /// The keys pressed in its window so far, one character each (Latin letters and digits; "?" for
    /// another key).
    QString keysPressed();

private:
    xcb_connection_t* m_connection = nullptr;
    quint32 m_window = 0;
    QString m_pressed;
};

/// Another program on the X screen that types through the same input method (a text box of a program of
/// its own, using ibus), ended with the object: given the focus, it takes the input method's focus from
/// this program, as any program of the desktop does.
class OtherImeProgram final {
public:
    OtherImeProgram();
    ~OtherImeProgram();
    OtherImeProgram(const OtherImeProgram&) = delete;
    OtherImeProgram& operator=(const OtherImeProgram&) = delete;

    /// Started, with its window shown.
    bool ready() const { return m_window != 0; }
    quint32 window() const { return m_window; }
    /// Waits, turning the event loop, until its box has taken the focus since the last call.
    bool waitUntilFocused(int timeoutMs = Readiness::kCeilingMs);

private:
    std::unique_ptr<QProcess> m_process;
    quint32 m_window = 0;
};

/// Has the next dialog the program shows typed into: made the active window and given the keyboard
/// (giveKeyboardTo), type() types into it, and
/// the dialog is waited for until it closes (the keys typed end with one that closes it), for 30 s at
/// the most; closed tells whether it did, a dialog still open then is closed.
void typeIntoNextDialog(std::function<void(QDialog&)> type, bool& closed);

/// Starts a click of the left mouse button at a point of the screen through the X server, as a mouse
/// makes it; the process ends once the server has taken the click.
std::unique_ptr<QProcess> click(const QPoint& global);

/// Has the next dialog the program shows run on the keys typed, as a chooser that the program opens in
/// the middle of the typing: made the active window, type() called (when given) to start the typing,
/// waited for until it closes, for 30 s at the most (closed tells whether it did; one still open then is
/// closed), and the window it was opened from made the active one again, as a window manager gives the
/// keyboard back to the window below.
void runNextDialogOnTheKeysTyped(bool& closed, std::function<void(QDialog&)> type = {});

}  // namespace RealInputMethod

#define SKIP_WITHOUT_REAL_INPUT_METHOD()                                                                                         \
    do {                                                                                                                         \
        if (!RealInputMethod::ready())                                                                                           \
            GTEST_SKIP() << "the X screen with the Korean input method runs only under scripts/test.sh";                         \
    } while (false)
