#pragma once

class QWidget;

/// Sends the keystroke Tab (or Shift+Tab) to the widget that has the focus and lets it act at once: the
/// focus has moved on when the call returns, so that the keys typed next, however fast, reach the next
/// control. Called from a control's key handler, the rest of that handler runs after the move.
void SendTabKey(bool shiftTab = false);

/// The move of the own entry controls from field to field (Enter, Down and Up with AutoTab): Tab (or
/// Shift+Tab) as SendTabKey sends it, so that the field being left runs its leaving rules, and on over
/// the check boxes and option buttons that stand between fields, in one go. A key typed right after the
/// move reaches the next field, never a box between (a space meant for a name must not tick one; Tab
/// still stops there). A field that keeps the focus when left ends the move there.
void MoveToNextField(bool previous = false);
/// The same from a field of a window: from where the focus is in that window, also while the focus has
/// not yet come back to it from a window the field opened and that has just closed (a choice in a picker
/// a lookup opened moves on to the field the clerk types into next, as Enter does without a picker).
void MoveToNextField(QWidget& from, bool previous = false);
