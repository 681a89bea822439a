#pragma once
#include <QtGlobal>

class QWidget;

/// A window that wants the mouse wheel before its own handling of it (the voucher preview).
class MouseWheelTarget {
public:
    virtual ~MouseWheelTarget() = default;
    /// One wheel turn: fwKeys the key-state flags (1 left, 2 right, 16 middle button, 4 Shift, 8 Ctrl),
    /// zDelta the distance (120 per notch, positive away from the user), xPos and yPos the pointer's
    /// screen position.
    virtual void MouseWheel(qint32 fwKeys, qint32 zDelta, qint32 xPos, qint32 yPos) = 0;
};

/// Hooks a window: while it is hooked every wheel turn over the window or any control inside it first
/// reaches target.MouseWheel, once, and is then handled as before (controls still scroll).
/// One window is hooked at a time: hooking another replaces the first. target must outlive the hook
/// (or be unhooked first); the hook ends by itself when the window is destroyed.
void HookWheel(QWidget* window, MouseWheelTarget* target);
/// Ends the hook; afterwards no wheel reaches the target. Without a hook nothing happens.
void UnhookWheel();
/// The hooked window, or null.
QWidget* HookedWheelWindow();

/// Key-state flags of a wheel message.
namespace WheelKeys {
inline constexpr qint32 kLeftButton = 0x0001;
inline constexpr qint32 kRightButton = 0x0002;
inline constexpr qint32 kShift = 0x0004;
inline constexpr qint32 kControl = 0x0008;
inline constexpr qint32 kMiddleButton = 0x0010;
}  // namespace WheelKeys
