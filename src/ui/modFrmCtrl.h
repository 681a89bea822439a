#pragma once
#include <QString>

class QWidget;

/// Sizing, keyboard and required-field routines shared by the windows' resize, focus and key handlers.
///
/// Sizes and positions are in twips (15 to the pixel at 96 dpi; see Twips.h), measured from the
/// control's parent as the window layouts give them. The routines read the widgets' pixel geometry,
/// compute in twips and set pixels, so one rounding happens per value.

/// Default minimum window size, in twips, used for a negative minimum.
inline constexpr int kMinFormWidth = 4635;
inline constexpr int kMinFormHeight = 5000;

/// Keeps a window at least minWidth x minHeight twips large (a negative minimum means the default).
/// For a window inside an MDI area the sub-window frame is the window's outer size.
/// Returns true when the window has a usable client area: not minimised and both inner sizes above 0.
/// A minimised or maximised window, or one without a client area, is never resized; otherwise a window
/// below the minimum gets the minimum size at the same position.
bool FrmResizeLimit(QWidget* window, int minWidth = -1, int minHeight = -1);

/// Places a button of a row at the right edge of its container: brings it to the front of its siblings
/// and sets its left edge to containerWidth - 30 - position x 1155 - extraOffset (twips; position 1 is
/// the right-most button).
void CtrlAlignRight(QWidget* control, double containerWidth, int position, double extraOffset = 0);

/// Stretches a panel to the given width (twips); the second and third controls (may be null), which
/// stand inside it, get the width - 105.
void CtrlResizeWidth(QWidget* control, double width, QWidget* second = nullptr, QWidget* third = nullptr);

/// Stretches a panel down to bottom (twips, the container's inner height). The second control (the grid
/// inside the panel) ends 105 twips above the panel's bottom; with a third control below it, the second
/// leaves room for the third's height plus 135, and the third moves 30 twips below the second.
/// Null controls are skipped; a height below 0 becomes 0.
void CtrlResizeHeight(QWidget* control, double bottom, QWidget* second = nullptr, QWidget* third = nullptr);

/// Selects the whole text of the control that has the focus in the active window; a control without a
/// text or a selection is left alone, and with no such control nothing happens.
void SelectAllText();

/// Field-to-field movement from a key-down handler: the key codes 13 (Enter) and 40 (Down) move the focus
/// to the next control in the tab order, 38 (Up) to the previous one, at once (SendTabKey).
/// Other key codes do nothing. keyCode is a key code of KeyCodes.h, not a Qt key.
void EnterToTab(int keyCode);

/// The required-field test of a save routine. The value is missing when the control's text is "", or "0"
/// when zeroIsEmpty. A missing value shows the information box titled "필수입력" ("[<fieldName>]은(는)
/// 필수 입력 사항입니다.", or "필수 입력사항을 입력하지 않았습니다." for an empty field name), gives the
/// control the focus when it is enabled and visible, and answers true. A present value answers false.
bool CheckRequired(QWidget* control, const QString& fieldName = {}, bool zeroIsEmpty = false);
