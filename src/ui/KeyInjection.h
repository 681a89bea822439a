#pragma once

/// Moves the focus on to the next field (or back to the previous one) as Enter, Down and Up do in the
/// entry windows: by the keystroke Tab (or Shift+Tab) sent to the widget that has the focus, so that the
/// field being left runs its leaving rules, and on over the check boxes and option buttons that stand
/// between fields (a key meant for the next field must not tick one; Tab still stops there). The move
/// is made before the call returns, so that the keys typed next, however fast, reach the next field.
/// Called from a control's key handler, the rest of that handler runs after the move. A field that
/// keeps the focus when left ends the move there.
void MoveToNextField(bool previous = false);
