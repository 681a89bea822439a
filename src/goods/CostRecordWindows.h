#pragma once

/// Registers the cost record list with the main window's registry, so that its menu command
/// "물품관리II" is enabled and opens the one list. The program's main() calls it before the main window
/// is made.
void RegisterCostRecordWindows();
