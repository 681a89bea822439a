#include "shell/KeyPreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// One filter for the whole application hands each key press to the nearest previewing window above the
// widget it is sent to. Qt sends a key that a widget leaves alone on to its parents, through the
// application's filters again; the filter remembers the press it has handed over so that a window
// previews each press once.
class KeyPreviewFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            m_event = nullptr;
            return false;
        }
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event == m_event && m_receiver && m_receiver != widget && widget->isAncestorOf(m_receiver))
            return false;  // the same press passed on to a parent
        m_event = event;
        m_receiver = widget;
        for (QWidget* w = widget; w; w = w->parentWidget()) {
            if (auto* preview = dynamic_cast<KeyPreview*>(w))
                return preview->previewKey(*static_cast<QKeyEvent*>(event));
            if (w->isWindow())
                break;
        }
        return false;
    }

private:
    const QEvent* m_event = nullptr;
    QPointer<QWidget> m_receiver;
};

void installFilter()
{
    static KeyPreviewFilter* filter = nullptr;
    if (!filter && qApp) {
        filter = new KeyPreviewFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}

}  // namespace

KeyPreview::KeyPreview(QWidget&)
{
    installFilter();
}

KeyPreview::~KeyPreview() = default;

bool KeyPreview::previewKey(QKeyEvent& event)
{
    return runBoundKey(event);
}

void KeyPreview::bindKey(int qtKey, QAbstractButton* button)
{
    m_bindings.push_back({qtKey, button});
}

bool KeyPreview::runBoundKey(const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    for (const Binding& b : m_bindings) {
        if (b.key != event.key() || !b.button)
            continue;
        QPointer<QAbstractButton> button = b.button;
        if (focusButton(button) && button && button->isEnabled())
            button->click();
        return true;
    }
    return false;
}

bool KeyPreview::focusButton(QAbstractButton* button)
{
    if (!button || !button->isVisible())
        return false;
    button->setFocus(Qt::ShortcutFocusReason);
    return button->window()->focusWidget() == button;
}
