#pragma once

class QObject;
class QWidget;

/// Whether the object is a widget of the window (the window itself or a widget inside it, not one of
/// another window opened over it) or the window's QWindow; the window is a top-level widget.
bool partOfWindow(const QObject* object, const QWidget& window);
