#include "ui/KeyInjection.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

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
