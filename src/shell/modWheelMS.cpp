/*
 * Passes wheel turns over one chosen window and its child widgets to a MouseWheelTarget. A single
 * application-wide event filter, created on first use, sees the events before their receivers do.
 * HookWheel and UnhookWheel only change the window and target it holds, so a second HookWheel
 * replaces the first.
 */
#include "shell/modWheelMS.h"

#include <QApplication>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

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

// Watches every wheel event of the program. A wheel event that a control leaves unhandled is passed to
// its parent as a copy of the same turn (same time stamp, screen position and distance); such a copy
// is recognised and not forwarded a second time.
class WheelHook final : public QObject {
public:
    QPointer<QWidget> window;
    // Not tracked like the window: the target must live until it is unhooked or replaced, or until
    // the window is gone, which stops the forwarding.
    MouseWheelTarget* target = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !window || !target || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // isAncestorOf stays within one window, so a dialog opened from the hooked window is not
        // covered.
        if (widget != window && !window->isAncestorOf(widget))
            return false;
        const auto& wheel = static_cast<const QWheelEvent&>(*event);
        if (isPassedUpCopy(widget, wheel))
            return false;
        m_lastReceiver = widget;
        m_lastTimestamp = wheel.timestamp();
        m_lastGlobal = wheel.globalPosition();
        m_lastDelta = wheel.angleDelta();
        const QPoint pos = wheel.globalPosition().toPoint();
        target->MouseWheel(keyFlags(wheel), wheel.angleDelta().y(), pos.x(), pos.y());
        return false;  // the window's own handling follows
    }

    void forget() { m_lastReceiver.clear(); }

private:
    bool isPassedUpCopy(QWidget* widget, const QWheelEvent& wheel) const
    {
        // A turn over a cell is forwarded once; when its table then gets the same turn, it is an
        // ancestor with equal stamp, position and distance, and is skipped. Copies do not replace
        // m_lastReceiver, so higher ancestors are recognised too.
        return m_lastReceiver && widget != m_lastReceiver && widget->isAncestorOf(m_lastReceiver)
               && wheel.timestamp() == m_lastTimestamp && wheel.globalPosition() == m_lastGlobal
               && wheel.angleDelta() == m_lastDelta;
    }

    QPointer<QWidget> m_lastReceiver;
    quint64 m_lastTimestamp = 0;
    QPointF m_lastGlobal;
    QPoint m_lastDelta;
};

WheelHook* hook()
{
    // The application object owns the hook, so it must exist before the first call.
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
