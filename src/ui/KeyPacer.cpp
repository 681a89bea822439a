#include "ui/KeyPacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

/// The event a pacer posts to itself behind what the input method made of a key that passed.
QEvent::Type takenIn()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

/// The X server marks an event that a client sent (rather than the server made) in the type's top bit.
constexpr uint8_t kSentBit = 0x80;

bool isKey(const xcb_generic_event_t& event)
{
    const uint8_t kind = event.response_type & ~kSentBit;
    return kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE;
}

/// The same key event, whoever sent it (the server numbers each event it sends in sequence).
bool sameKey(const xcb_key_press_event_t& a, const xcb_key_press_event_t& b)
{
    return (a.response_type & ~kSentBit) == (b.response_type & ~kSentBit) && a.detail == b.detail && a.time == b.time
           && a.root == b.root && a.event == b.event && a.child == b.child && a.root_x == b.root_x && a.root_y == b.root_y
           && a.event_x == b.event_x && a.event_y == b.event_y && a.state == b.state && a.same_screen == b.same_screen;
}

/// The window of the program a kept key goes to: the one it was made for while the program still has
/// it, else the one with the focus.
std::optional<xcb_window_t> programWindow(xcb_window_t made)
{
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle() && window->winId() == made)
            return made;
    }
    if (QWindow* focus = QGuiApplication::focusWindow(); focus && focus->handle())
        return xcb_window_t(focus->winId());
    return std::nullopt;
}

/// Sends the key to the program's own window through the X server. Sent with no event mask, the event
/// goes to the client that made the window, the program itself; the server has taken it once the
/// request is checked.
bool sendToProgram(xcb_key_press_event_t& key)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return false;
    const std::optional<xcb_window_t> window = programWindow(key.event);
    if (!window)
        return false;
    key.event = *window;
    xcb_connection_t* connection = x11->connection();
    const xcb_void_cookie_t cookie =
        xcb_send_event_checked(connection, false, *window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&key));
    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
        std::free(error);
        return false;
    }
    return true;
}

void installOnApplication()
{
    QCoreApplication* app = QCoreApplication::instance();
    app->installNativeEventFilter(new KeyPacer(sendToProgram, app));
}

}  // namespace

KeyPacer::KeyPacer(Resend resend, QObject* parent) : QObject(parent), m_resend(std::move(resend))
{
}

KeyPacer::~KeyPacer() = default;

void KeyPacer::install()
{
    // Made with the application's event dispatcher, before the application's constructor returns.
    static bool added = false;
    if (!added)
        qAddPreRoutine(installOnApplication);
    added = true;
}

bool KeyPacer::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !isKey(*static_cast<const xcb_generic_event_t*>(message)))
        return false;
    const auto& key = *static_cast<const xcb_key_press_event_t*>(message);
    if (m_sent && (key.response_type & kSentBit) && sameKey(key, *m_sent)) {
        m_sent.reset();
        passed();
        return false;
    }
    if (m_turnsLeft > 0 || m_sent || !m_kept.empty()) {
        m_kept.push_back(key);
        return true;
    }
    passed();
    return false;
}

void KeyPacer::passed()
{
    // What the input method makes of the key is posted to the program while Qt hands it the key, right
    // after this returns: posted at low priority, the pacer's own event is taken after all of it. What
    // the program queues in turn as it takes that in (a text selected once the focus has moved, an edit
    // closed a turn later) is taken before the pacer's second turn.
    m_turnsLeft = 2;
    QCoreApplication::postEvent(this, new QEvent(takenIn()), Qt::LowEventPriority);
}

bool KeyPacer::event(QEvent* event)
{
    if (event->type() != takenIn())
        return QObject::event(event);
    if (--m_turnsLeft > 0)
        QCoreApplication::postEvent(this, new QEvent(takenIn()), Qt::LowEventPriority);
    else
        sendNext();
    return true;
}

void KeyPacer::sendNext()
{
    while (!m_sent && !m_kept.empty()) {
        xcb_key_press_event_t key = m_kept.front();
        m_kept.pop_front();
        if (m_resend(key))
            m_sent = key;
    }
}
