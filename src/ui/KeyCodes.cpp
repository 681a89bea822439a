/*
 * Turns Qt key events into the numeric codes and shift mask that key-down handlers compare
 * against. An event's key goes through a stateless lookup by range and then by table; only the
 * full stop is settled beforehand, because its code depends on the event's modifiers.
 */
#include "ui/KeyCodes.h"

#include <QKeyEvent>

#include <utility>

namespace {

// Backtab shares Tab's code, so a handler tells Shift+Tab from Tab only by the shift state.
constexpr std::pair<int, int> kNamedKeys[] = {
    {Qt::Key_Backspace, vbKeyBack},  {Qt::Key_Tab, vbKeyTab},       {Qt::Key_Backtab, vbKeyTab},
    {Qt::Key_Return, vbKeyReturn},   {Qt::Key_Enter, vbKeyReturn},  {Qt::Key_Shift, vbKeyShift},
    {Qt::Key_Control, vbKeyControl}, {Qt::Key_Alt, vbKeyMenu},      {Qt::Key_Escape, vbKeyEscape},
    {Qt::Key_Space, vbKeySpace},     {Qt::Key_PageUp, vbKeyPageUp}, {Qt::Key_PageDown, vbKeyPageDown},
    {Qt::Key_End, vbKeyEnd},         {Qt::Key_Home, vbKeyHome},     {Qt::Key_Left, vbKeyLeft},
    {Qt::Key_Up, vbKeyUp},           {Qt::Key_Right, vbKeyRight},   {Qt::Key_Down, vbKeyDown},
    {Qt::Key_Insert, vbKeyInsert},   {Qt::Key_Delete, vbKeyDelete}, {Qt::Key_Minus, vbKeyMinus},
};

}  // namespace

int KeyCodeFromQtKey(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;  // Qt numbers the letters 65-90 as well
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qtKey;
    // Relies on Qt numbering the function keys consecutively: F5 is 4 past F1, giving 112 + 4 =
    // 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F16)
        return vbKeyF1 + (qtKey - Qt::Key_F1);
    for (const auto& [qt, code] : kNamedKeys) {
        if (qt == qtKey)
            return code;
    }
    return 0;
}

int KeyCodeOf(const QKeyEvent* event)
{
    if (!event)
        return 0;
    // Must come before the plain lookup, which has no entry for the full stop and would return 0.
    if (event->key() == Qt::Key_Period)
        return (event->modifiers() & Qt::KeypadModifier) ? vbKeyDecimal : vbKeyFullStop;
    return KeyCodeFromQtKey(event->key());
}

int ShiftStateOf(const QKeyEvent* event)
{
    if (!event)
        return 0;
    // Each modifier has its own bit, so Ctrl+Shift gives 3; others, such as the keypad flag, are
    // ignored.
    const Qt::KeyboardModifiers mods = event->modifiers();
    return (mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::ControlModifier ? 2 : 0) | (mods & Qt::AltModifier ? 4 : 0);
}
