#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;
class QWidget;
class SpreadGrid;

/// The grid services every grid window calls: the house style, the number cell, row deletion, column
/// hiding, the context menu, the shortcut keys and the find dialog.

/// House colours as colour numbers (r + 256·g + 65536·b).
inline constexpr quint32 kShadowColor = 16048844;   ///< header shading RGB(204, 226, 244)
inline constexpr quint32 kShadowText = 0;           ///< header text
inline constexpr quint32 kSelBackColor = 12254974;  ///< selection RGB(254, 254, 186)
inline constexpr double kNumberCellLimit = 999999999999.0;

/// Applies the house style to a grid. bReadOnly: every cell locked, whole rows selected with bSingleSelect;
/// otherwise cells stay in edit mode and typing replaces the text. bClearRows: no rows, and "No" in the corner
/// when row headers show. bUserColAction: a header click sorts. bOddEvenColor: banded rows.
/// A failing step shows the procedure error box and the next step runs.
void CommonSpreadDesign(SpreadGrid& grid, bool bReadOnly, bool bClearRows, bool bUserColAction, bool bSingleSelect,
                        bool bOddEvenColor);
/// Makes the cells of column lCol (row lRow, -1 every row, rows added later included) number cells with
/// nDecPlaces decimals, thousands separators and the range ±999999999999.
void SetNumberCell(SpreadGrid& grid, int lCol, int nDecPlaces, bool bVCenter = true, int lRow = -1, bool bNegRed = true,
                   bool bHCenter = false);
/// Removes row lRow (-2 the active row); bTrimRows leaves no empty row at the end; bShowMsg shows the
/// floating message "자료를 삭제하였습니다.".
void DeleteSheetRow(SpreadGrid& grid, int lRow, bool bShowMsg, bool bTrimRows);
/// Hides or shows one column; the grid's Col is left as it was.
void SetColHidden(SpreadGrid& grid, int lCol, bool bHidden);
quint32 OddRowBackColor();
quint32 EvenRowBackColor();

/// Shows the grid's context menu and carries out the chosen command.
void ShowSheetMenu(QWidget& form, SpreadGrid& grid, bool bReportCols, const QString& sIniSuffix, bool bShortcutList,
                   bool bSubtotals);
/// Ctrl+F find, Ctrl+E hide the active row, Ctrl+W show the rows above and below it, Ctrl+H the list;
/// only when Shift is exactly 2 (Ctrl alone).
void SheetShortcutKey(SpreadGrid& grid, int KeyCode, int Shift);
/// The information box with the grid's shortcut keys; the focus goes back to the grid.
void ShowSheetShortcutList(SpreadGrid& grid);
/// Opens the find dialog bound to the grid (modal); returns when it is closed.
void ShowFindInSheet(SpreadGrid& grid, int MinCol, int MaxCol);

/// Connects a grid window's grid as every grid window does: the right mouse button opens ShowSheetMenu
/// (form, grid, False, "", False, True), keys go to SheetShortcutKey, and a column-width change is stored by
/// SaveColWidthIni for every changed column. A window that handles keys itself connects its own KeyDown
/// handler first and sets the key code to 0 for the keys it has handled.
void ConnectSheetServices(QWidget& form, SpreadGrid& grid);

/// Seams of the context menu.
namespace SheetMenu {
/// Shows a pop-up menu built from item texts ("NNcaption", "-" a separator, "X" disables the next item,
/// a caption starting "[v]" is checked) at the mouse position; returns the command number chosen, 0 when
/// dismissed. Tests replace it so that no menu blocks.
using PopupHandler = std::function<int(QWidget* owner, const QStringList& items)>;
void setPopupHandler(PopupHandler handler);  ///< empty: the real menu
int popup(QWidget* owner, const QStringList& items);
/// The modal text-input box (through ExecDialog); Cancel gives an empty text.
QString inputBox(const QString& prompt, const QString& title, const QString& defaultText);
}  // namespace SheetMenu
