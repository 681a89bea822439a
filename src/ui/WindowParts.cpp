/*
 * Tells a window's own widgets and its QWindow from those of other windows.
 */
#include "ui/WindowParts.h"

#include <QWidget>
#include <QWindow>

bool partOfWindow(const QObject* object, const QWidget& window)
{
    if (object->isWidgetType())
        return static_cast<const QWidget*>(object)->window() == &window;
    // windowHandle() is null until the native window exists; no QWindow matches before that.
    return object->isWindowType() && object == window.windowHandle();
}
