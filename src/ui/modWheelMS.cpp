#include "ui/modWheelMS.h"

#include <QApplication>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

#include <optional>

namespace {

qint32 keyFlags(const QWheelEvent& e)
{
    qint32 flags = 0;
    if (e.buttons() & Qt::LeftButton)
        flags |= WheelKeys::kLeftButton;
    if (e.buttons() & Qt::RightButton)
        flags |= WheelKeys::kRightButton;
    if (e.buttons() & Qt::MiddleButton)
        flags |= WheelKeys::kMiddleButton;
    if (e.modifiers() & Qt::ShiftModifier)
        flags |= WheelKeys::kShift;
    if (e.modifiers() & Qt::ControlModifier)
        flags |= WheelKeys::kControl;
    return flags;
}

// Watches every wheel event of the program. One turn of the wheel can reach several widgets of the
// window: a control that leaves it passes a copy to its parent, and a scroll area hands it on to its
// scroll bar. Every delivery of one turn carries the same time stamp, screen position and distance, and
// all of them happen before the event loop runs again; such a repeat is not forwarded a second time.
class WheelHook final : public QObject {
public:
    QPointer<QWidget> window;
    MouseWheelTarget* target = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !window || !target || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != window && !window->isAncestorOf(widget))
            return false;
        const auto& wheel = static_cast<const QWheelEvent&>(*event);
        const Turn turn{wheel.timestamp(), wheel.globalPosition(), wheel.angleDelta()};
        if (m_current && *m_current == turn)
            return false;
        m_current = turn;
        if (!m_resetQueued) {
            m_resetQueued = true;
            QMetaObject::invokeMethod(this, &WheelHook::forget, Qt::QueuedConnection);
        }
        const QPoint pos = wheel.globalPosition().toPoint();
        target->MouseWheel(keyFlags(wheel), wheel.angleDelta().y(), pos.x(), pos.y());
        return false;  // the window's own handling follows
    }

    void forget()
    {
        m_current.reset();
        m_resetQueued = false;
    }

private:
    struct Turn {
        quint64 timestamp;
        QPointF global;
        QPoint delta;
        bool operator==(const Turn&) const = default;
    };

    std::optional<Turn> m_current;
    bool m_resetQueued = false;
};

WheelHook* hook()
{
    static WheelHook* instance = [] {
        auto* h = new WheelHook;
        h->setParent(qApp);
        qApp->installEventFilter(h);
        return h;
    }();
    return instance;
}

}  // namespace

void HookWheel(QWidget* window, MouseWheelTarget* target)
{
    WheelHook* h = hook();
    h->window = window;
    h->target = target;
    h->forget();
}

void UnhookWheel()
{
    WheelHook* h = hook();
    h->window.clear();
    h->target = nullptr;
    h->forget();
}

QWidget* HookedWheelWindow()
{
    return hook()->window;
}
