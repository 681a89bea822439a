#pragma once

/// Registers the windows of the stock movements with the main window's registry (the movement list
/// "입고,출고 관리", the quick stock-in "간편 입고" and the purchase and sale list, whose menu entry
/// stays hidden), so that their menu commands are enabled; the dialogs those lists open (the batch
/// change of fee terms and the purchase and sale entry); and the site, partner-firm and goods pickers of
/// the entry dialogs. The program's main() calls it before the main window is made.
void RegisterMovementsWindows();
