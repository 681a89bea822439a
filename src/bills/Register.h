#pragma once

/// Registers the windows of the bills, cash book and repairs with the main window's registry (the bill
/// list "전표 관리", shown by the menu entry "전표 관리" and the toolbar button "전표관리", the cash book and
/// the repair list), the cash book's picker as the cost record dialog's item picker, and the site,
/// client and goods pickers of the bill window and its item dialog. The program's main() calls it once
/// before the main window is made.
void RegisterBillsWindows();
