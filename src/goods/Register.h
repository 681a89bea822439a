#pragma once

/// Registers the windows of the goods master that the main window opens (the goods list and the cost
/// record list). The program's main() calls it after the tables are registered.
void RegisterGoodsWindows();
