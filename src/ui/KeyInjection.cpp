#include "ui/KeyInjection.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

void SendTabKey(bool shiftTab)
{
    QTimer::singleShot(0, qApp, [shiftTab] {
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
    });
}
