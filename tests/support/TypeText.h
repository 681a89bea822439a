#pragma once
#include <QString>

class QWidget;

/// Types a text into the widget as a user does: ASCII characters as key presses, any other character
/// (Hangul) as text the input method commits.
void TypeText(QWidget* widget, const QString& text);
