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

}  // namespace

void SendTabKey(bool shiftTab)
{
    // Delivered before the caller returns: a key typed right after the one that moves on (at typing
    // speed, or queued behind a slow lookup) reaches the next field, never the one being left.
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    const int key = shiftTab ? Qt::Key_Backtab : Qt::Key_Tab;
    const Qt::KeyboardModifiers mods = shiftTab ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    if (QWidget* now = QApplication::focusWidget())
        QApplication::sendEvent(now, &release);
}

void MoveToNextField(bool previous)
{
    QWidget* const start = QApplication::focusWidget();
    if (!start)
        return;
    // At most once round the window.
    qsizetype steps = start->window()->findChildren<QWidget*>().size() + 1;
    QWidget* at = start;
    while (steps-- > 0) {
        SendTabKey(previous);
        QWidget* next = QApplication::focusWidget();
        if (!next || next == at || next == start || !passedOver(next))
            return;
        at = next;
    }
}
