#pragma once

/// Registers the windows of the bills with the main window's registry (the bill list "전표 관리", shown
/// by the menu entry "전표 관리" and the toolbar button "전표관리"), and the site, client and goods
/// pickers of the bill window and its item dialog. The program's main() calls it before the main window
/// is made.
void RegisterBillsWindows();
