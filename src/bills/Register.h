#pragma once

/// Registers the windows of the bills, cash book and repairs with the main window, and the cash book's
/// picker as the cost record dialog's item picker. The program's main() calls it once at start-up.
void RegisterBillsWindows();
