#include "ui/HeldInput.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

namespace {

const QEvent::Type kHandOn = QEvent::Type(QEvent::registerEventType());

// What the user types: keys as the window system hands them to a window (the program's own keys, such
// as the Tab a box sends to move on, go to widgets and pass), and the text of the input method, which
// only the input method sends.
bool isTyping(QObject* watched, QEvent::Type type)
{
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
        return watched->isWindowType();
    return type == QEvent::InputMethod;
}

bool isClick(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick
           || type == QEvent::Wheel;
}

// One application filter keeps the input of every HeldInput, and hands it on by posting itself one event
// per kept piece. It is in place only while a hold runs or kept input waits: the rest of the time no
// event of the program passes through it.
class Keeper final : public QObject {
public:
    static Keeper& instance()
    {
        static QPointer<Keeper> keeper;
        if (!keeper)
            keeper = new Keeper(QCoreApplication::instance());
        return *keeper;
    }

    void begin(const QWidget* open)
    {
        // The buttons held down as the hold starts: their releases still reach the widgets pressed.
        if (m_holds == 0)
            m_pressedBefore = QGuiApplication::mouseButtons();
        ++m_holds;
        m_open.push_back(open);
        // Installed again, the filter runs before the filters installed since the last time.
        QCoreApplication::instance()->installEventFilter(this);
    }

    void end(const QWidget* open)
    {
        --m_holds;
        const auto it = std::find_if(m_open.begin(), m_open.end(), [open](const auto& w) { return w.data() == open; });
        if (it != m_open.end())
            m_open.erase(it);
        if (m_holds > 0)
            return;
        if (m_kept.empty())
            QCoreApplication::instance()->removeEventFilter(this);
        else
            QCoreApplication::postEvent(this, new QEvent(kHandOn));
    }

    bool holding() const { return m_holds > 0 || !m_kept.empty(); }

    quint64 filterCalls() const { return m_filterCalls; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        ++m_filterCalls;
        if (!holding() || event == m_handing)
            return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::ShortcutOverride) {
            // Claimed, so that no shortcut runs on a key that is to be kept (or handed on without one).
            event->accept();
            return true;
        }
        if (isTyping(watched, type)) {
            m_kept.emplace_back(event->clone());
            return true;
        }
        if (m_holds == 0 || !isClick(type) || onOpenWindow(watched))
            return false;
        if (type == QEvent::Wheel)
            return true;
        const Qt::MouseButton button = static_cast<const QMouseEvent*>(event)->button();
        if (type == QEvent::MouseButtonRelease)
            return !m_pressedBefore.testFlag(button);
        // A press dropped here: its release is dropped too.
        m_pressedBefore.setFlag(button, false);
        return true;
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != kHandOn)
            return QObject::event(event);
        handOnNext();
        return true;
    }

private:
    explicit Keeper(QObject* parent) : QObject(parent)
    {
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            if (m_awaitingWindow && window)
                QCoreApplication::postEvent(this, new QEvent(kHandOn));
        });
    }

    bool onOpenWindow(QObject* watched) const
    {
        for (const QWidget* open : m_open) {
            if (!open)
                continue;
            if (watched->isWindowType() && watched == open->window()->windowHandle())
                return true;
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == open->window())
                return true;
        }
        return false;
    }

    /// The window that takes the keys: the active one, or the modal window that blocks it (a key that
    /// opened a dialog is followed there by the keys typed after it, also before the window system has
    /// made the dialog active).
    static QWindow* keyboardWindow()
    {
        QWindow* window = QGuiApplication::focusWindow();
        QWindow* modal = QGuiApplication::modalWindow();
        if (modal && window != modal && !(window && modal->isAncestorOf(window, QWindow::IncludeTransients)))
            return modal;
        return window;
    }

    void handOnNext()
    {
        m_awaitingWindow = false;
        if (m_holds > 0 || m_kept.empty())
            return;
        // Between a window that has gone and the one the window system makes active next, nothing has
        // the keyboard: the kept input waits for that window.
        QWindow* window = keyboardWindow();
        if (!window || !window->isVisible()) {
            m_awaitingWindow = true;
            return;
        }
        const std::unique_ptr<QEvent> next = std::move(m_kept.front());
        m_kept.pop_front();
        // The next piece is on its way before this one is handled: a key that runs an event loop of its
        // own (a dialog, a message) is followed there by the keys typed after it.
        if (!m_kept.empty())
            QCoreApplication::postEvent(this, new QEvent(kHandOn));
        else
            QCoreApplication::instance()->removeEventFilter(this);
        // As the window system hands input over: keys to the window, the text of the input method to the
        // widget that has the focus in it.
        QObject* target = next->type() == QEvent::InputMethod ? window->focusObject() : window;
        if (!target)
            return;
        const QEvent* outer = m_handing;
        m_handing = next.get();
        next->setAccepted(true);
        QCoreApplication::sendEvent(target, next.get());
        m_handing = outer;
    }

    int m_holds = 0;
    /// Buttons pressed before the hold whose releases have not come yet.
    Qt::MouseButtons m_pressedBefore;
    /// Events the filter has looked at.
    quint64 m_filterCalls = 0;
    /// The windows whose clicks pass (one entry per HeldInput; null where none was given or it is gone).
    std::vector<QPointer<const QWidget>> m_open;
    std::deque<std::unique_ptr<QEvent>> m_kept;
    /// Kept input waits for a window to take the keyboard.
    bool m_awaitingWindow = false;
    /// The kept piece being handed on: it passes the filter.
    const QEvent* m_handing = nullptr;
};

}  // namespace

HeldInput::HeldInput(const QWidget* open) : m_open(open)
{
    Keeper::instance().begin(m_open);
}

HeldInput::~HeldInput()
{
    Keeper::instance().end(m_open);
}

bool HeldInput::pending()
{
    return Keeper::instance().holding();
}

quint64 HeldInput::filterCalls()
{
    return Keeper::instance().filterCalls();
}
