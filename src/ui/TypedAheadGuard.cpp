#include "ui/TypedAheadGuard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <cstring>
#include <xcb/xcb.h>

#include "ui/InputClock.h"
#include "ui/KeyPacer.h"
#include "ui/WindowParts.h"

namespace {

// The stamps and the clock count whole milliseconds, and the clock learns the window system's time from
// events that arrived with some delay: a key stamped this little after the window became active may have
// been pressed before. No one answers a question that fast.
constexpr quint32 kUncertainMs = 2;

// X key presses and releases as the X server sends them (also one sent again by the program): the type
// (its top bit marks a sent event), the key's code, the sequence number, and the stamp in the four bytes
// after them.
constexpr unsigned char kXKeyPress = 2;
constexpr unsigned char kXKeyRelease = 3;

unsigned char xType(const void* message)
{
    return static_cast<const unsigned char*>(message)[0] & 0x7F;
}

quint8 xKeyCode(const void* message)
{
    return static_cast<const unsigned char*>(message)[1];
}

quint32 xStamp(const void* message)
{
    quint32 stamp = 0;
    std::memcpy(&stamp, static_cast<const unsigned char*>(message) + 4, sizeof stamp);
    return stamp;
}

/// Qt's key of a Latin letter (the same as its upper-case character), from an X keysym; 0 for another.
int latinLetter(quint32 keysym)
{
    if (keysym >= 'a' && keysym <= 'z')
        return int(keysym - 'a' + 'A');
    if (keysym >= 'A' && keysym <= 'Z')
        return int(keysym);
    return 0;
}

/// Whether typing into the widget with the focus puts text somewhere.
bool takesText(const QWidget* widget)
{
    if (!widget || !widget->isEnabled())
        return false;
    if (const auto* box = qobject_cast<const QLineEdit*>(widget))
        return !box->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    // A list or grid: a key opens the current cell's editor when the cell takes typing (while one is being
    // edited, the editor has the focus).
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
        const QModelIndex current = view->currentIndex();
        return (view->editTriggers() & QAbstractItemView::AnyKeyPressed) && current.isValid()
               && (current.flags() & Qt::ItemIsEditable);
    }
    return false;
}

bool composes(const QEvent& event)
{
    const auto& input = static_cast<const QInputMethodEvent&>(event);
    // An event that only ends a composition passes, so that no box is left showing half a syllable.
    return !input.commitString().isEmpty() || !input.preeditString().isEmpty();
}

std::function<void()>& beepHook()
{
    static std::function<void()> hook;
    return hook;
}

}  // namespace

TypedAheadGuard::TypedAheadGuard(QWidget& window, InputClock& clock, Kind kind, Takes takes, Escape escape)
    : m_window(&window), m_clock(clock), m_kind(kind), m_takes(takes), m_escape(escape)
{
    if (window.isActiveWindow())
        m_shown = InputClock::localNow();
    QCoreApplication::instance()->installEventFilter(this);
    m_nativeKeys = QGuiApplication::platformName() == QLatin1String("xcb");
    KeyPacer::installBehind(*this);
}

TypedAheadGuard::~TypedAheadGuard()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

void TypedAheadGuard::setBeep(std::function<void()> beep)
{
    beepHook() = std::move(beep);
}

bool TypedAheadGuard::inWindow(QObject* object) const
{
    return m_window && partOfWindow(object, *m_window->window());
}

bool TypedAheadGuard::stampedAhead(quint32 stamp) const
{
    if (!m_shown)
        return true;
    const std::optional<quint32> shown = m_clock.stampAt(*m_shown);
    return shown && InputClock::notAfter(stamp, *shown + kUncertainMs);
}

bool TypedAheadGuard::readBy(quint32 stamp) const
{
    if (!m_shown)
        return false;
    const std::optional<quint32> shown = m_clock.stampAt(*m_shown);
    return shown && qint32(stamp - *shown) >= qint32(kReadingMs);
}

bool TypedAheadGuard::heardBeepBy(quint32 stamp) const
{
    return m_beepedAt && qint32(stamp - *m_beepedAt) >= qint32(kReadingMs);
}

bool TypedAheadGuard::judgingNow() const
{
    if (!m_shown)
        return true;
    const QWidget* active = QApplication::activeWindow();
    return !active || !m_window || active == m_window->window();
}

bool TypedAheadGuard::focusTakesText() const
{
    return m_window && takesText(m_window->window()->focusWidget());
}

KeyKind TypedAheadGuard::meaningTo(KeyKind kind, int letter) const
{
    if (kind == KeyKind::Escapes && m_escape == Escape::Answers)
        return KeyKind::Answers;
    // A message box answers on the letter of a button's access key, without Alt.
    if (kind == KeyKind::Types && letter != 0 && m_kind == Kind::Question && m_window) {
        const QList<QAbstractButton*> buttons = m_window->findChildren<QAbstractButton*>();
        for (const QAbstractButton* button : buttons) {
            if (QKeySequence::mnemonic(button->text())[0].key() == Qt::Key(letter))
                return KeyKind::Answers;
        }
    }
    return kind;
}

bool TypedAheadGuard::takes(quint32 stamp, KeyKind kind, bool notePress, int letter, int key)
{
    if (kind == KeyKind::Neutral)
        return true;
    // The same press seen again (Qt hands a key to the window, then to the widget with the focus).
    if (notePress && m_judged && *m_judged == stamp)
        return m_judgedTaken;
    const bool typedBefore = stampedAhead(stamp);
    bool taken = !typedBefore;
    bool answerRefused = false;
    if (taken && m_takes == Takes::KeysOnceSeen && judgingNow()) {
        Seen seen = m_seen;
        kind = meaningTo(kind, letter);
        if (seen == Seen::Burst) {
            // A key that answers or chooses shows a look only once the window could be read, and after a
            // break that no uneven hand makes; a key that types, after any pause. The beep of an answer
            // dropped makes the clerk look: the same answer again, once he could have heard it, is his.
            const bool answers = kind == KeyKind::Answers || kind == KeyKind::Other;
            if (answers ? readBy(stamp) && m_clock.lookedBefore(stamp) : m_clock.pausedBefore(stamp))
                seen = Seen::Open;
            else if (kind == KeyKind::Answers && m_refusedAnswer == key && heardBeepBy(stamp))
                seen = Seen::Open;
        }
        if (kind == KeyKind::Moves || kind == KeyKind::Escapes) {
            // The clerk looks.
            seen = Seen::Open;
        } else if (kind == KeyKind::Types && !focusTakesText()) {
            // Typed on without looking: the key means nothing to the window.
            seen = Seen::Blind;
        }
        taken = seen == Seen::Open;
        answerRefused = !taken && seen == Seen::Burst && kind == KeyKind::Answers;
        if (notePress) {
            m_seen = seen;
            m_refusedAnswer = answerRefused ? std::optional<int>(key) : std::nullopt;
        }
    }
    if (notePress) {
        m_judged = stamp;
        m_judgedTaken = taken;
        m_judgedAnswerRefused = answerRefused;
        // A key pressed at the window that went nowhere sets no pace for the next.
        if (!typedBefore && !taken)
            m_clock.leaveOutOfRhythm(stamp);
    }
    return taken;
}

void TypedAheadGuard::dropped()
{
    // The clerk typing on without looking hears that the keys go nowhere, once; the clerk who answers the
    // window before it has seen him look hears it at every answer, but for one pressed before he could have
    // heard the beep before.
    if (m_takes != Takes::KeysOnceSeen)
        return;
    if (m_beeped && !(m_judgedAnswerRefused && m_judged && heardBeepBy(*m_judged)))
        return;
    m_beeped = true;
    m_beepedAt = m_clock.stampAt(InputClock::localNow());
    if (!m_beepedAt)
        m_beepedAt = m_judged;
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

bool TypedAheadGuard::keyDropped(const QEvent& event)
{
    const auto& key = static_cast<const QKeyEvent&>(event);
    const bool press = event.type() == QEvent::KeyPress;
    const quint32 stamp = quint32(key.timestamp());
    if (stamp == 0) {
        if (event.spontaneous()) {
            // Made by a program that stands for the user (a test): taken as typed now.
            if (press)
                m_lastPressDropped = false;
            return false;
        }
        // Handed on by the input method (or sent by the program on a key it handles): a question has no
        // box that takes the input method, a window to work in judges it by the key it comes from.
        return m_kind == Kind::Question || m_lastPressDropped;
    }
    if (event.spontaneous())
        m_clock.note(stamp, InputClock::localNow());
    // A key the window system handed over was judged then; one that passed is judged here again only by
    // when it was made (a key that waited in the window below while the program was busy).
    if (m_nativeKeys)
        return stampedAhead(stamp);
    const KeyKind kind = keyKindOf(key);
    if (event.type() == QEvent::KeyRelease) {
        const bool pressDropped = m_droppedQtKeys.erase(key.key()) > 0;
        return pressDropped || (kind != KeyKind::Neutral && stampedAhead(stamp));
    }
    const bool notePress = press && event.spontaneous();
    if (notePress)
        m_clock.noteKeyPress(stamp, kind != KeyKind::Neutral);
    const int letter = key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z ? key.key() : 0;
    const bool taken = takes(stamp, kind, notePress, letter, key.key());
    if (notePress && kind != KeyKind::Neutral) {
        m_lastPressDropped = !taken;
        if (!taken) {
            m_droppedQtKeys.insert(key.key());
            dropped();
        }
    }
    return !taken;
}

bool TypedAheadGuard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // Every key as the X server hands it over (behind the key pacer), before the input method takes it:
    // what the input method composes or hands on next comes from it.
    if (eventType != "xcb_generic_event_t")
        return false;
    const unsigned char type = xType(message);
    if (type == kXKeyRelease)
        return m_droppedKeys.erase(xKeyCode(message)) > 0;
    if (type != kXKeyPress)
        return false;
    m_nativeKeys = true;
    const quint32 stamp = xStamp(message);
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    XKeyboardMap* map = XKeyboardMap::program();
    const KeyKind kind = map ? map->kindOf(key->detail, key->state) : KeyKind::Other;
    m_clock.note(stamp, InputClock::localNow());
    // Noted before it is judged: a key dropped here reaches no filter behind this one.
    m_clock.noteKeyPress(stamp, kind != KeyKind::Neutral);
    if (kind == KeyKind::Neutral)
        return false;
    const bool taken = takes(stamp, kind, true, map ? latinLetter(map->keysym(key->detail, key->state)) : 0, xKeyCode(message));
    m_lastPressDropped = !taken;
    if (taken)
        return false;
    m_droppedKeys.insert(xKeyCode(message));
    dropped();
    return true;
}

bool TypedAheadGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType() && !watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (!m_shown && m_window && watched == m_window->window())
            m_shown = InputClock::localNow();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A click in the window shows that the clerk looks at it.
        if (m_takes == Takes::KeysOnceSeen && m_shown && judgingNow() && inWindow(watched))
            m_seen = Seen::Open;
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A question takes no key for another window while it asks.
        const bool drop = (m_kind == Kind::Question && !inWindow(watched)) || keyDropped(*event);
        if (!drop)
            return false;
        // Claimed, so that no shortcut runs on a dropped key.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        return true;
    }
    case QEvent::InputMethod:
        if (!composes(*event))
            return false;
        if (m_kind == Kind::Question)
            return !inWindow(watched);
        return m_lastPressDropped;
    default: return false;
    }
}
