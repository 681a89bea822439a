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

/// Tab (or Shift+Tab) sent to the widget, acting at once; the release goes to where the focus is then.
void sendTab(QWidget& target, bool shiftTab)
{
    const int key = shiftTab ? Qt::Key_Backtab : Qt::Key_Tab;
    const Qt::KeyboardModifiers mods = shiftTab ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QWidget* const window = target.window();
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    if (QWidget* now = window->focusWidget())
        QApplication::sendEvent(now, &release);
}

/// The move from field to field from the widget start, within its window.
void moveFrom(QWidget* start, bool previous)
{
    if (!start)
        return;
    QWidget* const window = start->window();
    // At most once round the window.
    qsizetype steps = window->findChildren<QWidget*>().size() + 1;
    QWidget* at = start;
    while (steps-- > 0) {
        sendTab(*at, previous);
        QWidget* next = window->focusWidget();
        if (!next || next == at || next == start || !passedOver(next))
            return;
        at = next;
    }
}

}  // namespace

void SendTabKey(bool shiftTab)
{
    // Delivered before the caller returns: a key typed right after the one that moves on (at typing
    // speed, or queued behind a slow lookup) reaches the next field, never the one being left.
    if (QWidget* target = QApplication::focusWidget())
        sendTab(*target, shiftTab);
}

void MoveToNextField(bool previous)
{
    moveFrom(QApplication::focusWidget(), previous);
}

void MoveToNextField(QWidget& from, bool previous)
{
    // A window the field opened (a picker, a question) has just closed, and the focus has not come back to
    // the field's window yet (the window system gives it back a moment later): the move starts from where
    // the focus is in that window, and the focus comes back to the field it reached.
    QWidget* start = QApplication::focusWidget();
    if (!start || start->window() != from.window())
        start = from.window()->focusWidget() ? from.window()->focusWidget() : &from;
    moveFrom(start, previous);
}
