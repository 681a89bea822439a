#include "ui/TypedAheadGuard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>
#include <cstring>

#include "ui/InputClock.h"
#include "ui/WindowParts.h"

namespace {

// The stamps and the clock count whole milliseconds, and the clock learns the window system's time from
// events that arrived with some delay: a key stamped this little after the window became active may have
// been pressed before. No one answers a question that fast.
constexpr quint32 kUncertainMs = 2;

// An X key press as the X server sends it (also one sent again by the program): its stamp in the four
// bytes after the type, detail and sequence number.
std::optional<quint32> xKeyPressStamp(const void* message)
{
    const auto* bytes = static_cast<const unsigned char*>(message);
    if ((bytes[0] & 0x7F) != 2)
        return std::nullopt;
    quint32 stamp = 0;
    std::memcpy(&stamp, bytes + 4, sizeof stamp);
    return stamp;
}

bool composes(const QEvent& event)
{
    const auto& input = static_cast<const QInputMethodEvent&>(event);
    // An event that only ends a composition passes, so that no box is left showing half a syllable.
    return !input.commitString().isEmpty() || !input.preeditString().isEmpty();
}

}  // namespace

TypedAheadGuard::TypedAheadGuard(QWidget& window, InputClock& clock, Kind kind) : m_window(&window), m_clock(clock), m_kind(kind)
{
    if (window.isActiveWindow())
        m_shown = InputClock::localNow();
    QCoreApplication::instance()->installEventFilter(this);
    if (m_kind == Kind::Window) {
        m_nativeKeys = QGuiApplication::platformName() == QLatin1String("xcb");
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

TypedAheadGuard::~TypedAheadGuard()
{
    if (m_kind == Kind::Window) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }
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

bool TypedAheadGuard::keyTypedAhead(const QEvent& event)
{
    const auto& key = static_cast<const QKeyEvent&>(event);
    const bool press = event.type() == QEvent::KeyPress;
    const quint32 stamp = quint32(key.timestamp());
    if (stamp == 0) {
        if (event.spontaneous()) {
            // Made by a program that stands for the user (a test): taken as typed now.
            if (press)
                m_lastPressAhead = false;
            return false;
        }
        // Handed on by the input method (or sent by the program on a key it handles): a question has no
        // box that takes the input method, a window to work in judges it by the key it comes from.
        return m_kind == Kind::Question || m_lastPressAhead;
    }
    if (event.spontaneous())
        m_clock.note(stamp, InputClock::localNow());
    const bool ahead = stampedAhead(stamp);
    if (m_kind == Kind::Window && press && event.spontaneous() && !m_nativeKeys)
        m_lastPressAhead = ahead;
    return ahead;
}

bool TypedAheadGuard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // Every key press as the X server hands it over, before the input method takes it: what the input
    // method composes or hands on next comes from it.
    if (eventType == "xcb_generic_event_t") {
        if (const std::optional<quint32> stamp = xKeyPressStamp(message)) {
            m_clock.note(*stamp, InputClock::localNow());
            m_lastPressAhead = stampedAhead(*stamp);
        }
    }
    return false;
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
        const bool dropped = (m_kind == Kind::Question && !inWindow(watched)) || keyTypedAhead(*event);
        if (!dropped)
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
        return m_lastPressAhead;
    default: return false;
    }
}
