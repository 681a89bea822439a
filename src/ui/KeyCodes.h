#pragma once

class QKeyEvent;

/// Key codes as the windows' key-down handlers receive them: the platform's virtual-key numbers
/// (13 Enter, 38 Up, 40 Down, 112 F1 ...), independent of the character the key types.
inline constexpr int vbKeyBack = 8;
inline constexpr int vbKeyTab = 9;
inline constexpr int vbKeyReturn = 13;
inline constexpr int vbKeyShift = 16;
inline constexpr int vbKeyControl = 17;
inline constexpr int vbKeyMenu = 18;
inline constexpr int vbKeyEscape = 27;
inline constexpr int vbKeySpace = 32;
inline constexpr int vbKeyPageUp = 33;
inline constexpr int vbKeyPageDown = 34;
inline constexpr int vbKeyEnd = 35;
inline constexpr int vbKeyHome = 36;
inline constexpr int vbKeyLeft = 37;
inline constexpr int vbKeyUp = 38;
inline constexpr int vbKeyRight = 39;
inline constexpr int vbKeyDown = 40;
inline constexpr int vbKeyInsert = 45;
inline constexpr int vbKeyDelete = 46;
inline constexpr int vbKeyF1 = 112;
inline constexpr int vbKeyDecimal = 110;  // decimal point of the numeric keypad
inline constexpr int vbKeyMinus = 189;
inline constexpr int vbKeyFullStop = 190;  // full stop of the main keyboard

/// The key code of a Qt key (Qt::Key_...): letters A-Z give 65-90 whatever their case, digits 48-57,
/// F1-F16 112-127, the minus key 189, Enter on the main keyboard or the keypad 13; a key without a code gives 0.
int KeyCodeFromQtKey(int qtKey);
/// The key code of a key event (0 when there is none); the full stop gives 190 on the main keyboard
/// and 110 on the numeric keypad.
int KeyCodeOf(const QKeyEvent* event);
/// The shift state of a key event: Shift 1, Ctrl 2, Alt 4, added up.
int ShiftStateOf(const QKeyEvent* event);
