#include "ui/ImeMode.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QVariant>
#include <QWidget>

#include "ui/DialogService.h"
#include "ui/InputClock.h"
#include "ui/KeyPacer.h"
#include "ui/PreeditEcho.h"
#include "ui/SyllableKeeper.h"

namespace {

constexpr char kModeProperty[] = "IMEMode";
constexpr Qt::InputMethodHints kLatinHints = Qt::ImhPreferLatin;

/// Made with the application, before any window: the syllable keeper; the program's input clock, so that
/// the windows that judge keys by the key pressed before them read it from the start; and the watch of the
/// commands (a click, a menu) that open dialogs.
void watchInput()
{
    SyllableKeeper::install();
    InputClock::program();
    DialogService::watchCommands();
}

}  // namespace

void SetImeMode(QWidget* control, ImeMode mode)
{
    if (!control)
        return;
    const bool wasDisabled = ImeModeOf(control) == ImeMode::Disable;
    control->setProperty(kModeProperty, int(mode));
    Qt::InputMethodHints hints = control->inputMethodHints() & ~kLatinHints;
    switch (mode) {
    case ImeMode::Off:
    case ImeMode::Alpha: hints |= kLatinHints; break;
    case ImeMode::Disable: break;
    case ImeMode::NoControl:
    case ImeMode::On:
    case ImeMode::HangulFull:
    case ImeMode::Hangul: break;
    }
    control->setInputMethodHints(hints);
    // Only a control that this mode turned off gets its input method back.
    if (mode == ImeMode::Disable)
        control->setAttribute(Qt::WA_InputMethodEnabled, false);
    else if (wasDisabled)
        control->setAttribute(Qt::WA_InputMethodEnabled, true);
    if (control->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImHints | Qt::ImEnabled);
}

std::optional<ImeMode> ImeModeOf(const QWidget* control)
{
    if (!control)
        return std::nullopt;
    const QVariant value = control->property(kModeProperty);
    if (!value.isValid())
        return std::nullopt;
    return static_cast<ImeMode>(value.toInt());
}

void SetHangulMode(bool hangul, QWidget* control)
{
    SetImeMode(control, hangul ? ImeMode::Hangul : ImeMode::Alpha);
}

void PrepareInputMethod()
{
    qputenv("IBUS_ENABLE_SYNC_MODE", "1");
    // The mouse as the X server's core events, which the key pacer can keep behind the keys typed before
    // a click and send again (the extended input's events cannot be sent again). The mouse wheel still
    // scrolls a notch at a time; touch screens and pens act as a mouse.
    qputenv("QT_XCB_NO_XI2", "1");
    KeyPacer::install();
    PreeditEcho::install();
    static bool added = false;
    if (!added)
        qAddPreRoutine(watchInput);
    added = true;
}
