#include "shell/KeyPreview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

#include "shell/ClerksActions.h"

namespace {

KeyPreview* previewAbove(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* preview = dynamic_cast<KeyPreview*>(w))
            return preview;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

// One filter for the whole application hands each key press to the nearest previewing window above the
// widget it is sent to. Qt sends a key that a widget leaves alone on to its parents, through the
// application's filters again; the filter remembers the press it has handed over so that a window
// previews each press once.
//
// Before a press becomes a shortcut, Qt asks the focused widget whether it wants the key itself
// (ShortcutOverride). An access key of a button of the previewing window is claimed there, so that the
// press reaches the window instead of a shortcut of the same letter elsewhere in the top-level window
// (the main menu of an MDI child).
class KeyPreviewFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()) {
            KeyPreview* preview = previewAbove(static_cast<QWidget*>(watched));
            if (preview && preview->accessKeyButton(*static_cast<QKeyEvent*>(event))) {
                event->accept();
                return true;
            }
            return false;
        }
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
        KeyPreview* preview = previewAbove(widget);
        if (!preview)
            return false;
        auto& key = *static_cast<QKeyEvent*>(event);
        return preview->runAccessKey(key) || preview->previewKey(key);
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
    // Followed after the preview is installed, so that it sees a key press before a window handles it (the
    // filter installed last sees an event first).
    ClerksActions::follow();
}

}  // namespace

KeyPreview::KeyPreview(QWidget& window) : m_window(window)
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

QAbstractButton* KeyPreview::accessKeyButton(const QKeyEvent& event) const
{
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::AltModifier)
        return nullptr;
    const int key = event.key();
    if (!((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)))
        return nullptr;
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(key)));
    const QList<QAbstractButton*> buttons = m_window.findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        if (button->window() != m_window.window() || !button->isVisibleTo(&m_window) || !button->isEnabled())
            continue;
        if (QKeySequence::mnemonic(button->text()) == pressed)
            return button;
    }
    return nullptr;
}

bool KeyPreview::runAccessKey(const QKeyEvent& event)
{
    QPointer<QAbstractButton> button = accessKeyButton(event);
    if (!button)
        return false;
    if (focusButton(button) && button && button->isEnabled())
        button->click();
    return true;
}
