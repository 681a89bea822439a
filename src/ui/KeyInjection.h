#pragma once

/// Sends the keystroke Tab (or Shift+Tab) to the widget that has the focus and lets it act at once: the
/// focus has moved on when the call returns, so that the keys typed next, however fast, reach the next
/// control. Called from a control's key handler, the rest of that handler runs after the move.
void SendTabKey(bool shiftTab = false);
