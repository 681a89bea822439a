#pragma once
#include <QtGlobal>

class QWidget;

/// The house look of a window, applied first in the loading of every list, edit, search, report and
/// tool window and of the About box.
///
/// With setIcon the window takes the main window's icon: the icon of the top-level window named
/// "frmMain", or the application's icon while there is no main window.
/// While the house-colouring switch g_bUseFormStyle is on, every label panel (SSPanel) of the window,
/// nested ones included, whose back colour is one of the two design colours gets the house colours:
///   &H808000 -> back &HF4E2CC, text &H963703 when its caption begins with "*" (required field), else black;
///   &H92B0BB -> back &HCD848D, text &HFFFFFE;
/// panels of other colours keep theirs, and every system button (chameleonButton) gets the default
/// mouse pointer. With the switch off only the icon is set.
void SetFormStyle(QWidget* window, bool setIcon = true);

/// Design colours of label panels and the house colours they become (&H00BBGGRR).
namespace HouseColors {
inline constexpr quint32 kLabelDesign = 0x808000;
inline constexpr quint32 kLabelBack = 0xF4E2CC;
inline constexpr quint32 kRequiredText = 0x963703;
inline constexpr quint32 kLabelText = 0x000000;
inline constexpr quint32 kAccentDesign = 0x92B0BB;
inline constexpr quint32 kAccentBack = 0xCD848D;
inline constexpr quint32 kAccentText = 0xFFFFFE;
}  // namespace HouseColors
