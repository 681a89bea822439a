#pragma once
#include <QString>
#include <Qt>

class QWidget;

/// Presses a key on the widget that has the focus in the window, as a user does, and lets the events it
/// posts (a box moving the focus on by a Tab key) arrive.
void Press(QWidget& window, Qt::Key key);
/// Gives a widget the focus and types into it as a user does.
void TypeInto(QWidget* widget, const QString& text);
/// Makes a window the active one.
void Activate(QWidget& window);
