#include "ui/TypedAheadGuard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>
#include <cstring>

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

TypedAheadGuard::TypedAheadGuard(QWidget& window, InputClock& clock, Kind kind, Takes takes)
    : m_window(&window), m_clock(clock), m_kind(kind), m_takes(takes), m_previous(clock.lastKeyPress())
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

bool TypedAheadGuard::judgingNow() const
{
    if (!m_shown)
        return true;
    const QWidget* active = QApplication::activeWindow();
    return !active || !m_window || active == m_window->window();
}

bool TypedAheadGuard::takes(quint32 stamp, bool notePress)
{
    // The same press seen again (Qt hands a key to the window, then to the widget with the focus).
    if (notePress && m_previous && *m_previous == stamp)
        return m_previousTaken;
    bool taken = !stampedAhead(stamp);
    if (taken && m_takes == Takes::KeysAfterAPause && !m_paused && judgingNow()) {
        taken = !m_previous || qint32(stamp - *m_previous) >= qint32(kPauseMs);
        if (taken && notePress)
            m_paused = true;
    }
    if (notePress) {
        m_previous = stamp;
        m_previousTaken = taken;
    }
    return taken;
}

void TypedAheadGuard::dropped()
{
    // The clerk typing on without looking hears that the keys go nowhere.
    if (m_takes != Takes::KeysAfterAPause || m_beeped)
        return;
    m_beeped = true;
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
    const bool notePress = press && event.spontaneous();
    const bool taken = takes(stamp, notePress);
    if (notePress) {
        m_lastPressDropped = !taken;
        if (!taken)
            dropped();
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
    m_clock.note(stamp, InputClock::localNow());
    const bool taken = takes(stamp, true);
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
