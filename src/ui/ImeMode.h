#pragma once
#include <QtGlobal>
#include <optional>

class QWidget;

/// Input-method modes of the text controls, by the numbers the designs use.
/// This platform offers no way to switch the Korean input method's conversion mode from a program; the
/// mode is recorded on the control (property "IMEMode") and what Qt can express is applied:
/// alphanumeric and off prefer Latin input, disable turns the input method off for the control,
/// Hangul and no-control leave the input method free.
enum class ImeMode : int {
    NoControl = 0,
    On = 1,
    Off = 2,
    Disable = 3,
    Alpha = 8,
    HangulFull = 9,
    Hangul = 10,
};

/// Records the mode on the control and applies the input-method hints. A null control is ignored.
void SetImeMode(QWidget* control, ImeMode mode);
/// The mode last set on the control, or none.
std::optional<ImeMode> ImeModeOf(const QWidget* control);

/// Switches the control's input to Hangul (native) when hangul, else to alphanumeric input.
void SetHangulMode(bool hangul, QWidget* control);

/// Called before the application is made: the keys the Korean input method (ibus) passes on untouched
/// (digits, Enter, F2) reach the program in the order typed, among the syllables it composes. Qt hands
/// them to the input method and back one at a time instead of queueing them behind the syllables of the
/// keys typed after them, so that a save typed ahead of the next goods name runs before that name is
/// composed, and the name lands whole in the box the save moved to. The application, once made, takes
/// the keys of the window system at its own pace (KeyPacer), so that however late the program is, the
/// input method composes no key typed after an Enter or F2 before the program has moved on, and a click
/// or the focus leaving the program comes after the keys typed before it; a syllable that Qt commits as
/// the focus leaves a box is not committed again into the next box (PreeditEcho), and a syllable being
/// composed as the focus leaves for another program is kept in its box (SyllableKeeper).
void PrepareInputMethod();
