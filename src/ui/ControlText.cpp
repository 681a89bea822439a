/*
 * Reads and writes a widget's text by property name, using the first listed property the widget
 * has.
 */
#include "ui/ControlText.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kTextProperties[] = {"text", "currentText", "plainText"};

}  // namespace

QString ControlText(const QWidget* control)
{
    if (!control)
        return {};
    for (const char* name : kTextProperties) {
        const QVariant value = control->property(name);
        if (value.isValid())
            return value.toString();
    }
    return {};
}

bool SetControlText(QWidget* control, const QString& text)
{
    if (!control)
        return false;
    for (const char* name : kTextProperties) {
        // The check comes first because setProperty with an unknown name would add a dynamic
        // property to the widget.
        if (control->property(name).isValid())
            return control->setProperty(name, text);
    }
    return false;
}
