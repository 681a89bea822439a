#pragma once
#include <QString>

class QWidget;

/// The text of a "control with a text", whatever its kind: the `text` property (line edits, labels,
/// buttons, the system's own text boxes), else `currentText` (lists), else `plainText` (text areas).
/// A control with none of these reads as "".
QString ControlText(const QWidget* control);

/// Sets the text through the same properties. Returns false when the control has no writable text.
bool SetControlText(QWidget* control, const QString& text);
