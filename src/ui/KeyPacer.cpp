#include "ui/KeyPacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

/// The event a pacer posts to itself behind what the input method made of a key that passed.
QEvent::Type takenIn()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

/// The X server marks an event that a client sent (rather than the server made) in the type's top bit.
constexpr uint8_t kSentBit = 0x80;

uint8_t kindOf(const xcb_raw_generic_event_t& event)
{
    return event.response_type & ~kSentBit;
}

bool isKey(uint8_t kind)
{
    return kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE;
}

bool isFocusChange(uint8_t kind)
{
    return kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT;
}

/// Input that Qt holds back together while it takes in only other events.
bool isUserInput(uint8_t kind)
{
    return kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE || kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE
           || kind == XCB_MOTION_NOTIFY || kind == XCB_ENTER_NOTIFY || kind == XCB_LEAVE_NOTIFY;
}

/// The window manager's message of a kind, or of its protocols one of a kind.
bool isMessage(const xcb_raw_generic_event_t& event, xcb_atom_t type, xcb_atom_t protocols, xcb_atom_t protocol)
{
    if (kindOf(event) != XCB_CLIENT_MESSAGE)
        return false;
    const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
    if (message.format != 32 || message.type == XCB_NONE)
        return false;
    return message.type == type || (message.type == protocols && protocol != XCB_NONE && message.data.data32[0] == protocol);
}

/// The same event, whoever sent it: all but the sent bit and the number the server gives each event.
bool sameEvent(const xcb_raw_generic_event_t& a, const xcb_raw_generic_event_t& b)
{
    constexpr size_t kAfterNumber = offsetof(xcb_raw_generic_event_t, pad);
    return kindOf(a) == kindOf(b) && a.pad0 == b.pad0
           && std::memcmp(reinterpret_cast<const char*>(&a) + kAfterNumber, reinterpret_cast<const char*>(&b) + kAfterNumber,
                          sizeof a - kAfterNumber)
                  == 0;
}

/// Whether a request (or the event a request made) came after another, across the wrap of the numbers.
bool notBefore(uint32_t number, uint32_t other)
{
    return int32_t(number - other) >= 0;
}

QWindow* programWindow(xcb_window_t window)
{
    const QWindowList windows = QGuiApplication::allWindows();
    const auto found =
        std::find_if(windows.begin(), windows.end(), [window](const QWindow* w) { return w->handle() && w->winId() == window; });
    return found == windows.end() ? nullptr : *found;
}

bool programHas(xcb_window_t window)
{
    return programWindow(window) != nullptr;
}

xcb_connection_t* programConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

/// The window of the program a kept event goes to. A key goes to the window it was made for while the
/// program still shows it, else to the one with the focus (a key typed after the key that closed a
/// window is for the window below); any other event only to the window it was made for.
std::optional<xcb_window_t> addressOf(xcb_raw_generic_event_t& event)
{
    xcb_window_t* window = nullptr;
    switch (kindOf(event)) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: window = &reinterpret_cast<xcb_key_press_event_t&>(event).event; break;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: window = &reinterpret_cast<xcb_focus_in_event_t&>(event).event; break;
    case XCB_CLIENT_MESSAGE: window = &reinterpret_cast<xcb_client_message_event_t&>(event).window; break;
    default: return std::nullopt;
    }
    const QWindow* made = programWindow(*window);
    const uint8_t kind = kindOf(event);
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
        return made ? std::optional(*window) : std::nullopt;
    if (made && made->isVisible())
        return *window;
    if (QWindow* focus = QGuiApplication::focusWindow(); focus && focus->handle() && focus->isVisible()) {
        *window = xcb_window_t(focus->winId());
        return *window;
    }
    return std::nullopt;
}

/// Sends the event to the program's own window through the X server. Sent with no event mask, the
/// event goes to the client that made the window, the program itself; the server has taken it once the
/// request is checked.
std::optional<uint32_t> sendToProgram(xcb_raw_generic_event_t& event)
{
    xcb_connection_t* connection = programConnection();
    if (!connection)
        return std::nullopt;
    const std::optional<xcb_window_t> window = addressOf(event);
    if (!window)
        return std::nullopt;
    const xcb_void_cookie_t cookie =
        xcb_send_event_checked(connection, false, *window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
        std::free(error);
        return std::nullopt;
    }
    return cookie.sequence;
}

bool focusStaysInProgram(const xcb_raw_generic_event_t& change)
{
    // The focus leaves a window the program has closed for the one the window manager gives it next,
    // the program's own window below as a rule, or for none when there is no window manager.
    if (kindOf(change) == XCB_FOCUS_OUT) {
        const QWindow* window = programWindow(reinterpret_cast<const xcb_focus_out_event_t&>(change).event);
        if (!window || !window->isVisible())
            return true;
    }
    xcb_connection_t* connection = programConnection();
    if (!connection)
        return false;
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool ours = reply && programHas(reply->focus);
    std::free(reply);
    return ours;
}

/// Whether the window that has Qt's focus is blocked by a modal window the program shows: the keys Qt
/// reads now would go to the input method and the window that have the focus, neither of which takes them.
bool focusAwaited()
{
    QWindow* modal = QGuiApplication::modalWindow();
    QWindow* focus = QGuiApplication::focusWindow();
    if (!modal || !focus || !modal->isVisible() || (modal->flags() & Qt::WindowDoesNotAcceptFocus))
        return false;
    // The modal window, or a window of its own (a drop-down list, a window it opened), has the focus.
    for (const QWindow* w = focus; w; w = w->transientParent() ? w->transientParent() : w->parent()) {
        if (w == modal)
            return false;
    }
    if (modal->modality() == Qt::ApplicationModal)
        return true;
    // A window-modal one blocks the windows it stands over.
    for (const QWindow* w = modal->transientParent(); w; w = w->transientParent()) {
        if (w == focus)
            return true;
    }
    return false;
}

/// Gives the keyboard focus to the modal window the program shows, once the window system shows it, while
/// the focus is on another window of the program (never taking it from another program).
void focusModalWindow()
{
    QWindow* modal = QGuiApplication::modalWindow();
    xcb_connection_t* connection = programConnection();
    if (!modal || !modal->handle() || !connection)
        return;
    const auto window = xcb_window_t(modal->winId());
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable)
        return;
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool fromProgram = focus && focus->focus != window && programHas(focus->focus);
    std::free(focus);
    if (!fromProgram)
        return;
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    xcb_flush(connection);
}

QPointer<KeyPacer>& installedPacer()
{
    static QPointer<KeyPacer> pacer;
    return pacer;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_NONE);
    std::free(reply);
    return value;
}

void installProgramPacer()
{
    QCoreApplication* app = QCoreApplication::instance();
    xcb_connection_t* connection = programConnection();
    if (!connection)
        return;
    KeyPacer::WindowSystem system;
    system.resend = sendToProgram;
    system.focusStaysInProgram = focusStaysInProgram;
    system.protocols = atom(connection, "WM_PROTOCOLS");
    system.deleteWindow = atom(connection, "WM_DELETE_WINDOW");
    system.takeFocus = atom(connection, "WM_TAKE_FOCUS");
    system.activeWindow = atom(connection, "_NET_ACTIVE_WINDOW");
    system.focusAwaited = focusAwaited;
    system.focusModalWindow = focusModalWindow;
    auto* pacer = new KeyPacer(std::move(system), app);
    pacer->installOnApplication();
    // The focus reaching the modal window ends the keys' wait.
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, pacer, [pacer] { pacer->focusMoved(); });
}

}  // namespace

KeyPacer::KeyPacer(WindowSystem system, QObject* parent) : QObject(parent), m_system(std::move(system))
{
    m_focusWait.setSingleShot(true);
    connect(&m_focusWait, &QTimer::timeout, this, [this] {
        // The focus did not come: the keys go on as Qt takes them.
        m_focusWaitOver = true;
        focusMoved();
    });
}

KeyPacer::~KeyPacer()
{
    if (installedPacer() == this) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }
}

void KeyPacer::installOnApplication()
{
    QCoreApplication::instance()->installNativeEventFilter(this);
    installedPacer() = this;
}

KeyPacer* KeyPacer::program()
{
    return installedPacer();
}

void KeyPacer::installBehind(QAbstractNativeEventFilter& filter)
{
    // The filter installed last sees an event first: installed again, the pacer goes back in front.
    QCoreApplication* app = QCoreApplication::instance();
    app->installNativeEventFilter(&filter);
    if (KeyPacer* pacer = installedPacer())
        app->installNativeEventFilter(pacer);
}

void KeyPacer::focusMoved()
{
    if (!m_sent && m_turnsLeft == 0)
        sendNext();
}

bool KeyPacer::awaitsFocus()
{
    if (!m_system.focusAwaited || !m_system.focusAwaited()) {
        m_focusWaiting = false;
        m_focusWaitOver = false;
        m_focusWait.stop();
        return false;
    }
    if (m_focusWaitOver)
        return false;
    if (!m_focusWaiting) {
        m_focusWaiting = true;
        m_focusWait.start(m_system.focusWaitMs);
    }
    if (m_system.focusModalWindow)
        m_system.focusModalWindow();
    return true;
}

bool KeyPacer::idle() const
{
    return !m_sent && m_kept.empty() && m_turnsLeft == 0;
}

void KeyPacer::install()
{
    // Made with the application's event dispatcher, before the application's constructor returns.
    static bool added = false;
    if (!added)
        qAddPreRoutine(installProgramPacer);
    added = true;
}

KeyPacer::Order KeyPacer::orderOf(const xcb_generic_event_t& event) const
{
    switch (event.response_type & ~kSentBit) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: return Order::Paced;
    case XCB_MOTION_NOTIFY:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: return Order::InTurn;
    case XCB_CLIENT_MESSAGE: {
        const auto& raw = reinterpret_cast<const xcb_raw_generic_event_t&>(event);
        return closesWindow(raw) || movesFocus(raw) ? Order::Paced : Order::Free;
    }
    default: return Order::Free;
    }
}

bool KeyPacer::movesFocus(const xcb_raw_generic_event_t& event) const
{
    return isFocusChange(kindOf(event)) || isMessage(event, m_system.activeWindow, m_system.protocols, m_system.takeFocus);
}

bool KeyPacer::closesWindow(const xcb_raw_generic_event_t& event) const
{
    return isMessage(event, XCB_NONE, m_system.protocols, m_system.deleteWindow);
}

bool KeyPacer::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto& generic = *static_cast<const xcb_generic_event_t*>(message);
    // The modal window the keys wait for may take the focus once the window system shows it.
    if ((generic.response_type & ~kSentBit) == XCB_MAP_NOTIFY && m_focusWaiting && !m_focusWaitOver && m_system.focusModalWindow)
        m_system.focusModalWindow();
    const Order order = orderOf(generic);
    if (order == Order::Free)
        return false;
    xcb_raw_generic_event_t event;
    std::memcpy(&event, message, sizeof event);

    if (m_sent && (event.response_type & kSentBit) && sameEvent(event, *m_sent)) {
        m_sent.reset();
        passed(order == Order::Paced ? 2 : 1);
        return false;
    }
    // Qt reads the user's input in the order the server made it, and takes some of it out of its queue
    // unread (a move of the mouse that another follows, the window entered right after one left): input
    // made after the event sent again arriving first tells that Qt took that one out.
    if (m_sent && isUserInput(kindOf(event)) && notBefore(generic.full_sequence, m_sentRequest)) {
        m_sent.reset();
        passed(1);
    }

    bool wait = m_sent || !m_kept.empty() || (order == Order::Paced && m_turnsLeft > 0);
    // A key waits for the focus to reach the modal window the program opened.
    if (!wait && isKey(kindOf(event)))
        wait = awaitsFocus();
    if (wait && movesFocus(event)) {
        // A move of the focus within the program (the program opened or closed a window) is taken in at
        // once; the focus leaving the program, and coming back after it left, wait their turn.
        const bool moveKept = (m_sent && movesFocus(*m_sent))
                              || std::any_of(m_kept.begin(), m_kept.end(),
                                             [this](const xcb_raw_generic_event_t& kept) { return movesFocus(kept); });
        wait = moveKept || !m_system.focusStaysInProgram(event);
    }
    if (wait)
        m_kept.push_back(event);
    else if (order == Order::Paced)
        passed(2);
    return wait;
}

void KeyPacer::passed(int turns)
{
    // What the input method makes of a key is posted to the program while Qt hands it the key, right
    // after this returns: posted at low priority, the pacer's own event is taken after all of it. What
    // the program queues in turn as it takes that in (a text selected once the focus has moved, an edit
    // closed a turn later) is taken before the pacer's second turn. Any other event sent again is let
    // through a turn before the next is sent: Qt looks ahead in its queue as it takes some in.
    const bool counting = m_turnsLeft > 0;
    m_turnsLeft = std::max(m_turnsLeft, turns);
    if (!counting)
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
        if (isKey(kindOf(m_kept.front())) && awaitsFocus())
            return;
        xcb_raw_generic_event_t event = m_kept.front();
        m_kept.pop_front();
        if (const std::optional<uint32_t> request = m_system.resend(event)) {
            m_sent = event;
            m_sentRequest = *request;
        }
    }
}
