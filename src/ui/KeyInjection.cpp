#include "ui/KeyInjection.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QWidget>

namespace {

/// A control a move from field to field passes over.
bool passedOver(const QWidget* widget)
{
    return qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget);
}

/// The keystroke Tab (or Shift+Tab), delivered at once to the widget that has the focus; the widget
/// that has the focus afterwards.
QWidget* sendTab(QWidget* target, bool previous)
{
    const int key = previous ? Qt::Key_Backtab : Qt::Key_Tab;
    const Qt::KeyboardModifiers mods = previous ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QWidget* now = QApplication::focusWidget();
    if (now)
        QApplication::sendEvent(now, &release);
    return now;
}

}  // namespace

void MoveToNextField(bool previous)
{
    // Delivered before the caller returns: a key typed right after the one that moves on (at typing
    // speed, or queued behind a slow lookup) reaches the next field, never the one being left.
    QWidget* const start = QApplication::focusWidget();
    if (!start)
        return;
    // At most once round the window.
    qsizetype steps = start->window()->findChildren<QWidget*>().size() + 1;
    QWidget* at = start;
    while (steps-- > 0) {
        QWidget* next = sendTab(at, previous);
        if (!next || next == at || next == start || !passedOver(next))
            return;
        at = next;
    }
}
