#pragma once

/// Sends the keystroke Tab (or Shift+Tab) to the active window without waiting: the key reaches the
/// widget that has the focus once the current event handler has returned, as an injected keystroke
/// would. Tests let it arrive with QCoreApplication::processEvents().
void SendTabKey(bool shiftTab = false);
