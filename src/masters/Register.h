#pragma once

/// Registers the windows of the organisation and user masters with the main window's registry, so that
/// their menu commands are enabled. The program's main() calls it before the main window is made.
void RegisterMastersWindows();
