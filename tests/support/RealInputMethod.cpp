/*
 * Sends keys and clicks through the X server with xdotool and keeps them in step with the program
 * under test. They are sent either while the event loop turns (type, click, act) or while the
 * program's thread is blocked (HeldTyping, HeldActions), where an application-wide event filter
 * starts each further part at a hold point. A request answered by the X server shows that the
 * events before it have arrived; waitUntilTakenIn goes further and waits until Qt has read them.
 * prepare() sets environment variables that Qt reads at start-up, so it comes before the
 * application is made, and ready() after.
 */
#include "support/RealInputMethod.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <gtest/gtest.h>
#include <csignal>
#include <random>
#include <xcb/xcb.h>

#include "support/Readiness.h"
#include "support/UserInput.h"
#include "ui/DialogService.h"
#include "ui/KeyPacer.h"

namespace RealInputMethod {

// The pause travels as text among the keys, as "(pause 800)"; xdotoolKeys and paced recognise it
// by its first seven characters, so the three must change together.
QString pause(int ms)
{
    return QStringLiteral("(pause %1)").arg(ms);
}

const QString kPause = pause(800);

namespace {

/// The arguments of one xdotool command that types the keys, delayMs apart, and pauses where told.
QStringList xdotoolKeys(const QStringList& keys, int delayMs)
{
    // The commands are chained in one call: a, b, (pause 800), c with delay 0 becomes key --delay
    // 0 a b sleep 0.800 key --delay 0 c.
    QStringList arguments;
    bool typing = false;
    for (const QString& key : keys) {
        if (key.startsWith(QLatin1String("(pause "))) {
            // mid(7) drops "(pause " and chopped(1) the closing bracket, which leaves the number;
            // xdotool's sleep takes seconds.
            const int ms = key.mid(7).chopped(1).toInt();
            arguments << QStringLiteral("sleep") << QString::number(ms / 1000.0, 'f', 3);
            // The next key needs a key command of its own after the sleep.
            typing = false;
            continue;
        }
        if (!typing)
            arguments << QStringLiteral("key") << QStringLiteral("--delay") << QString::number(delayMs);
        typing = true;
        arguments << key;
    }
    return arguments;
}

}  // namespace

void prepare()
{
    // The screen with a window manager (under the xcb platform), or (EQUIP_TEST_IME_SCREEN=plain) the one
    // without.
    const bool plain = qgetenv("EQUIP_TEST_IME_SCREEN") == "plain";
    // Any other platform is left as it is, unless the plain screen was asked for.
    if (qgetenv("QT_QPA_PLATFORM") != "xcb" && !plain)
        return;
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The prefix picks the set of variables, such as EQUIP_TEST_IME_DISPLAY or
    // EQUIP_TEST_IME_PLAIN_DISPLAY.
    const QByteArray screen = plain ? "EQUIP_TEST_IME_PLAIN_" : "EQUIP_TEST_IME_";
    const QByteArray display = qgetenv(screen + "DISPLAY");
    // Without a display the xcb platform could not start; offscreen with no input method makes
    // ready() false.
    if (display.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qunsetenv("QT_IM_MODULE");
        return;
    }
    qputenv("DISPLAY", display);
    qputenv("QT_IM_MODULE", "ibus");
    qputenv("IBUS_ADDRESS_FILE", qgetenv(screen + "ADDRESS_FILE"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", qgetenv(screen + "BUS"));
    // With the variable gone, hasWindowManager() is false on the plain screen and
    // SlowWindowManager stops no process.
    if (plain)
        qunsetenv("EQUIP_TEST_IME_WM_PID");
}

bool ready()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && qgetenv("QT_IM_MODULE") == "ibus";
}

QStringList keys(std::initializer_list<const char*> parts)
{
    QStringList names;
    for (const char* part : parts) {
        const QString text = QString::fromLatin1(part);
        // A single capital is no key name here, but the split below gives the same result. "zm",
        // "Return" becomes z, m, Return.
        if (text.size() > 1 && (text.front().isUpper() || text == QLatin1String("space"))) {
            names << text;
            continue;
        }
        for (const QChar c : text)
            names << QString(c);
    }
    return names;
}

namespace {

// 0 when the variable is unset or not a number, which the callers take as no window manager.
qint64 windowManagerPid()
{
    bool ok = false;
    const qint64 pid = qgetenv("EQUIP_TEST_IME_WM_PID").toLongLong(&ok);
    return ok ? pid : 0;
}

}  // namespace

bool hasWindowManager()
{
    return windowManagerPid() > 0;
}

// Stops the window manager's process with SIGSTOP until the timer or the destructor lets it go on.
// The timer fires only while the event loop turns, so a blocked program can stretch the time
// beyond ms.
SlowWindowManager::SlowWindowManager(int ms) : m_pid(windowManagerPid())
{
    // kill() with 0 or a negative number would signal a whole process group, with 0 the test's
    // own.
    if (m_pid <= 0)
        return;
    ::kill(pid_t(m_pid), SIGSTOP);
    m_timer.setSingleShot(true);
    // Capturing this is sound because the timer is a member: the connection ends with it.
    QObject::connect(&m_timer, &QTimer::timeout, [this] { goOn(); });
    m_timer.start(ms);
}

SlowWindowManager::~SlowWindowManager()
{
    goOn();
}

void SlowWindowManager::goOn()
{
    if (m_pid > 0)
        ::kill(pid_t(m_pid), SIGCONT);
    // Cleared so that the destructor sends no second signal after the timer has fired.
    m_pid = 0;
}

QStringList paced(const QStringList& keys, int paceMs, int spreadPercent, quint32 seed)
{
    // The numbers of mt19937 are fixed by the C++ standard, and the plain modulo below keeps the
    // gaps the same with any library, which the standard distributions do not promise.
    std::mt19937 random(seed);
    const int spread = paceMs * spreadPercent / 100;
    QStringList sequence;
    for (const QString& key : keys) {
        const bool given = key.startsWith(QLatin1String("(pause "));
        // No gap goes before the first key or beside a pause already given. With a pace of 100 and
        // 20 percent, spread is 20 and the gap is 80 + (0 to 40), so 80 to 120; with spread 0 it
        // is the pace itself.
        if (!sequence.isEmpty() && !given && !sequence.back().startsWith(QLatin1String("(pause ")))
            sequence << RealInputMethod::pause(paceMs - spread + int(random() % quint32(2 * spread + 1)));
        sequence << key;
    }
    return sequence;
}

// Returns at once, with xdotool still typing. The caller must keep the process until it ends,
// since destroying a QProcess kills the program it runs.
std::unique_ptr<QProcess> type(const QStringList& keys, int delayMs)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral("xdotool"), xdotoolKeys(keys, delayMs));
    return process;
}

HeldTyping::HeldTyping(QList<QStringList> parts, int delayMs, HoldAt holdAt)
    : m_parts(std::move(parts)), m_delayMs(delayMs), m_holdAt(std::move(holdAt))
{
    // On the application object the filter sees the events of the other objects before they do. It
    // does nothing until start() has typed the first part, and QObject's destructor takes it off.
    QCoreApplication::instance()->installEventFilter(this);
}

HeldTyping::~HeldTyping() = default;

// Needs at least one part, as typeNext reads the part at m_next without a check.
void HeldTyping::start()
{
    typeNext();
}

bool HeldTyping::eventFilter(QObject* watched, QEvent* event)
{
    // m_next above 0 means started, below the size that a part is left; only then is holdAt asked.
    if (m_next > 0 && m_next < m_parts.size() && m_holdAt(watched, event))
        typeNext();
    // The event still goes to its receiver, which handles it with the new keys already waiting
    // behind it.
    return false;
}

void HeldTyping::typeNext()
{
    // m_next moves on before the typing, so the failure text below names the part at m_next - 1.
    const std::unique_ptr<QProcess> typing = type(m_parts.at(m_next++), m_delayMs);
    // Waits without turning the event loop: the program reads nothing meanwhile.
    if (!typing->waitForFinished(30000) || typing->exitStatus() != QProcess::NormalExit || typing->exitCode() != 0) {
        m_failed = QStringLiteral("xdotool did not type %1").arg(m_parts.at(m_next - 1).join(QLatin1Char(' ')));
        return;
    }
    // xdotool has ended once the server took its keys; the keys have reached the program once a request
    // made after them is answered (the server sends each client its events and replies in order).
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    // Only the arrival of the reply matters; xcb hands it over as malloc'd memory that the caller
    // frees.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

HeldTyping::HoldAt focusEntersTextBoxOf(QWidget& window)
{
    // The QPointer turns null when the window is destroyed, so a hold point that outlives its
    // window picks no event.
    return [window = QPointer<QWidget>(&window)](QObject* watched, QEvent* event) {
        const auto* box = event->type() == QEvent::FocusIn ? qobject_cast<QLineEdit*>(watched) : nullptr;
        return box && window && box->window() == window;
    };
}

// The driver keeps a reference to closed, so the variable must live until the dialog has run. It
// stays false when no dialog comes.
void typeIntoNextDialog(std::function<void(QDialog&)> type, bool& closed)
{
    closed = false;
    DialogService::pushDriver([type = std::move(type), &closed](QDialog& dialog) {
        Activate(dialog);
        // A failure here is noted but does not stop the typing.
        EXPECT_EQ(QString(), giveKeyboardTo(dialog));
        type(dialog);
        // The wait turns the event loop, which is what lets the dialog read the keys.
        closed = QTest::qWaitFor([&] { return !dialog.isVisible(); }, 30000);
        if (!closed)
            dialog.reject();
    });
}

// Moves and clicks in one command and returns before it is done; the caller keeps the process
// until it ends, as with type().
std::unique_ptr<QProcess> click(const QPoint& global)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QStringLiteral("xdotool"),
                   QStringList{QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                               QStringLiteral("click"), QStringLiteral("1")});
    return process;
}

// Unlike typeIntoNextDialog, it does not hand over the X keyboard focus with giveKeyboardTo.
// closed is held by reference here too.
void runNextDialogOnTheKeysTyped(bool& closed, std::function<void(QDialog&)> type)
{
    closed = false;
    DialogService::pushDriver([&closed, type = std::move(type)](QDialog& dialog) {
        Activate(dialog);
        if (type)
            type(dialog);
        closed = QTest::qWaitFor([&] { return !dialog.isVisible(); }, 30000);
        if (!closed)
            dialog.reject();
        // A dialog without a parent leaves the activation as it is.
        if (QWidget* below = dialog.parentWidget())
            Activate(*below->window());
    });
}

}  // namespace RealInputMethod

namespace RealInputMethod {

namespace {

/// Runs xdotool with the arguments; empty, or what went wrong. With the loop turning, the program takes
/// in what arrives meanwhile; without, it reads nothing until the command is done.
QString runXdotool(const QStringList& arguments, bool turnTheLoop)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("xdotool"), arguments);
    // This choice sets the two modes apart: qWaitFor serves the program's events while xdotool
    // runs, waitForFinished blocks the thread so that they pile up.
    const bool finished = turnTheLoop ? QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 30000)
                                      : process.waitForFinished(30000);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("xdotool %1 failed").arg(arguments.join(QLatin1Char(' ')));
    return {};
}

/// Once a request made after them is answered, every event the X server made before has reached the
/// program (the server sends each client its events and replies in order).
void syncWithServer()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

/// Notes the message the program sends itself through the X server, and keeps it from Qt.
class Marker final : public QAbstractNativeEventFilter {
public:
    // Installed for the object's lifetime only, so it must be made before the message is sent.
    explicit Marker(xcb_atom_t type) : m_type(type) { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~Marker() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit of response_type marks events made by a send request, as this one is;
        // without the mask the comparison would fail.
        if (eventType != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        if (reinterpret_cast<const xcb_client_message_event_t*>(event)->type != m_type)
            return false;
        arrived = true;
        // True ends the handling of the message, so Qt never sees it.
        return true;
    }
    bool arrived = false;

private:
    xcb_atom_t m_type;
};

}  // namespace

// Sends a marker message to one of the program's own windows by way of the server. The server
// delivers in order, so once the marker is read, everything made before it has been read as well.
QString waitUntilTakenIn(int timeoutMs)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    QWindow* window = nullptr;
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        // Any shown window will do, since the filter watches the whole application; the last one
        // found is taken.
        if (w->handle() && w->isVisible())
            window = w;
    }
    if (!window)
        return QStringLiteral("no window of the program shows");
    static const char name[] = "EQUIP_TEST_TAKEN_IN";
    // Atom names are sent with their length, so the terminating zero is left out. The false
    // creates the atom if it does not exist yet.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, sizeof name - 1, name), nullptr);
    if (!atom)
        return QStringLiteral("no atom for the marker");
    Marker marker(atom->atom);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = atom->atom;
    std::free(atom);
    // With an empty event mask the server sends the event to the client that created the window,
    // which is this program.
    xcb_send_event(connection, false, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // xcb buffers requests; unflushed, the marker might not leave before the wait begins.
    xcb_flush(connection);
    const bool takenIn = QTest::qWaitFor(
        [&] {
            const KeyPacer* pacer = KeyPacer::program();
            // The marker alone is not enough: keys the pacer still holds have been read but not
            // yet delivered. Without a pacer there are none.
            return marker.arrived && (!pacer || pacer->idle());
        },
        timeoutMs);
    return takenIn ? QString() : QStringLiteral("the program did not take in what was typed");
}

Action typing(const QStringList& keys, int delayMs)
{
    return [keys, delayMs] { return xdotoolKeys(keys, delayMs); };
}

Action clickAt(std::function<QPoint()> globalPoint)
{
    // The point is asked for when the action is done, so it follows what earlier actions opened or
    // moved.
    return [globalPoint = std::move(globalPoint)] {
        const QPoint at = globalPoint();
        return QStringList{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                           QStringLiteral("1")};
    };
}

Action clickOn(QWidget& widget)
{
    // A widget destroyed before the click gives the point -1, -1 instead of a read through a
    // dangling pointer.
    return clickAt(
        [widget = QPointer<QWidget>(&widget)] { return widget ? widget->mapToGlobal(widget->rect().center()) : QPoint(-1, -1); });
}

Action focusTo(quint32 window)
{
    // With --sync, xdotool ends only when the window has the focus, so keys of the next action do
    // not go elsewhere.
    return [window] { return QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)}; };
}

QString giveKeyboardTo(QWidget& window)
{
    // X refuses the focus to a window that is not viewable, hence the wait first.
    if (!Readiness::exposed(&window))
        return QStringLiteral("the window did not show");
    return act({focusTo(quint32(window.winId()))});
}

// Stops at the first action that fails; those after it are not done.
QString act(const QList<Action>& actions)
{
    for (const Action& action : actions) {
        if (QString failed = runXdotool(action(), true); !failed.isEmpty())
            return failed;
        syncWithServer();
        // What the program does in turn (an editor opened, a row stored) takes a few turns of the loop.
        QTest::qWait(30);
    }
    return {};
}

QString act(const QList<Action>& actions, bool held)
{
    if (!held)
        return act(actions);
    // All actions form one part, which start() does in full; with no further part the hold
    // function never matters.
    HeldActions holding({actions}, [](QObject*, QEvent*) { return false; });
    holding.start();
    if (holding.done())
        return {};
    return holding.failure().isEmpty() ? QStringLiteral("not every action was done") : holding.failure();
}

HeldActions::HeldActions(QList<QList<Action>> parts, HoldAt holdAt) : m_parts(std::move(parts)), m_holdAt(std::move(holdAt))
{
    QCoreApplication::instance()->installEventFilter(this);
}

HeldActions::~HeldActions() = default;

void HeldActions::start()
{
    doNext();
}

// Works as HeldTyping's filter does: the next part is done first, then the event goes on to its
// receiver.
bool HeldActions::eventFilter(QObject* watched, QEvent* event)
{
    if (m_next > 0 && m_next < m_parts.size() && m_holdAt(watched, event))
        doNext();
    return false;
}

// The widgets cannot move while the thread is held, so each position read in a part is the one
// from before the part.
void HeldActions::doNext()
{
    // Done without turning the event loop: the program reads nothing meanwhile.
    for (const Action& action : m_parts.at(m_next)) {
        // The remaining actions are still done after a failure, and only the first failure is
        // kept.
        if (QString failed = runXdotool(action(), false); !failed.isEmpty() && m_failed.isEmpty())
            m_failed = failed;
    }
    ++m_next;
    // One request after the whole part is enough, as it comes behind all the events of the part.
    syncWithServer();
}

OtherImeProgram::OtherImeProgram() : m_process(std::make_unique<QProcess>())
{
    // The input method and the display of this program's environment (prepare()).
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral(EQUIP_OTHER_IME_PROGRAM), QStringList());
    // The end of the process also stops the wait, so a program that fails to start does not use up
    // the ceiling. m_window then stays 0 and ready() is false.
    if (!Readiness::until([&] { return m_process->canReadLine() || m_process->state() == QProcess::NotRunning; }))
        return;
    bool ok = false;
    // The first line the program writes is its window's number in decimal.
    const quint32 window = m_process->readLine().trimmed().toUInt(&ok);
    if (ok)
        m_window = window;
}

OtherImeProgram::~OtherImeProgram()
{
    if (m_process->state() != QProcess::NotRunning) {
        // Asks the program to end first and kills it only after 5 s; the last wait collects the
        // ended process.
        m_process->terminate();
        if (!m_process->waitForFinished(5000))
            m_process->kill();
        m_process->waitForFinished(5000);
    }
}

bool OtherImeProgram::waitUntilFocused(int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            // Lines are used up as they are read, and reading stops at the first "focused", so
            // later ones stay for the next call.
            while (m_process->canReadLine()) {
                if (m_process->readLine().trimmed() == "focused")
                    return true;
            }
            return false;
        },
        timeoutMs);
}

OtherProgram::OtherProgram()
{
    int screenNumber = 0;
    // xcb_connect never returns null, so the error is asked for separately; the screen number
    // comes from the display name.
    m_connection = xcb_connect(qgetenv("DISPLAY").constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;
    const xcb_window_t window = xcb_generate_id(m_connection);
    // In a corner of the screen, away from the program's windows.
    const uint32_t values[] = {screen->white_pixel,
                               XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE};
    // The values must stand in the order of their mask bits: background before event mask. The
    // structure events are asked for because the loop below waits for the window's MapNotify.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(screen->width_in_pixels - 120),
                      int16_t(screen->height_in_pixels - 120), 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(m_connection, window);
    xcb_flush(m_connection);
    // A lost connection returns null and ends the loop with m_window still 0.
    while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        std::free(event);
        if (mapped) {
            m_window = window;
            break;
        }
    }
}

OtherProgram::~OtherProgram()
{
    // A connection that failed must be released this way too; for a working one the server
    // destroys the window with it.
    if (m_connection)
        xcb_disconnect(m_connection);
}

QString OtherProgram::keysPressed()
{
    if (!m_window)
        return {};
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const xcb_keycode_t first = setup->min_keycode;
    // The reply serves twice: it gives the table of keys, and its arrival means earlier key events
    // can be polled below.
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, first, uint8_t(setup->max_keycode - first + 1)), nullptr);
    // A request answered: every key the server made before has arrived.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS && map) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            // Takes the first, unshifted symbol of the key: with first 8 and 7 symbols a key, code
            // 10 reads entry (10 - 8) * 7 = 14. Shift is therefore not seen, and A is noted as a.
            const xcb_keysym_t sym = xcb_get_keyboard_mapping_keysyms(map)[(key->detail - first) * map->keysyms_per_keycode];
            const bool plain = (sym >= 'a' && sym <= 'z') || (sym >= '0' && sym <= '9');
            // Latin letter and digit keysyms equal their character codes, so the cast is enough.
            m_pressed += plain ? QChar(char16_t(sym)) : QLatin1Char('?');
        }
        std::free(event);
    }
    std::free(map);
    // Each event is polled once, so m_pressed gathers the keys over all calls.
    return m_pressed;
}

}  // namespace RealInputMethod
