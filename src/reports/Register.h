#pragma once

/// Registers the report windows with the main window's registry ("정산집계표"), so that their menu
/// commands are enabled. The program's main() calls it before the main window is made.
void RegisterReportsWindows();
