/*
 * Gives grid windows their common look and behaviour: style, number cells, row and column helpers,
 * a context menu, shortcut keys and a find dialog. ConnectSheetServices ties a grid's mouse, key
 * and column-width signals to these functions. Menu commands change the grid at once and store the
 * new size through modFormIni, which restores it when the window next loads its layout. Much of
 * the code works through the grid's current Col and Row, so these are set before a property is
 * read or written and often stay where the last step put them.
 */
#include "grid/modSpread60.h"

#include <QCursor>
#include <QInputDialog>
#include <QMenu>
#include <cmath>

#include "core/AppError.h"
#include "core/modMsgBox.h"
#include "grid/FrmFindInSpread.h"
#include "grid/FrmSprRPTCol.h"
#include "grid/PrivateProfile.h"
#include "grid/SpreadGrid.h"
#include "grid/modFormIni.h"
#include "ui/DialogService.h"
#include "ui/modWinApi.h"

namespace {

// Shared by the whole program; while it is empty, popup() shows the real menu.
SheetMenu::PopupHandler g_popup;

const QString kDesignError = QStringLiteral(") in procedure CommonSpreadDesign of Module MduSpread");

// One guarded step of the house style: a failure is shown and the next step runs.
template <class F>
void step(F&& f)
{
    // Only an AppError is caught; any other exception leaves the step and ends the caller as well.
    try {
        f();
    } catch (const AppError& e) {
        ShowProcedureError(e, kDesignError);
    }
}

// Asks for a whole size in [lo, hi] (0 accepted) until the value fits; returns the typed text.
QString askSize(const QString& prompt, const QString& title, int current, int lo, int hi)
{
    // A number outside the range, such as 150 for 8 to 100, asks again with the current size
    // filled in. Cancel returns an empty text, which the callers must tell apart from a typed 0.
    for (;;) {
        const QString typed = SheetMenu::inputBox(prompt, title, QString::number(current));
        const double v = PrivateProfile::leadingNumber(typed);
        if (v == 0 || (v >= lo && v <= hi))
            return typed;
    }
}

void changeRowHeight(QWidget& form, SpreadGrid& grid, const QString& suffix)
{
    // The fraction is cut off for display: a height of 13.6 is offered as 13, and confirming 13
    // counts as no change, so the rows stay at 13.6.
    const int current = int(std::trunc(grid.RowHeight(Spread::kAll)));
    const QString typed = askSize(QStringLiteral("변경할 그리드의 줄높이를 입력하세요.(입력범위: 8~100, 0:기본값)"),
                                  QStringLiteral("그리드의 줄높이 변경"), current, 8, 100);
    const double v = PrivateProfile::leadingNumber(typed);
    // Cancel and 0 both read as the number 0, so the empty text is tested by itself; only a typed
    // 0 goes on to be stored.
    if (typed.isEmpty() || v == current)
        return;
    // A typed 0 leaves the open grid as it is. It is stored all the same, and LoadSpreadIni skips
    // it, so the default height is back when the window is opened again. A typed 14 gives rows of
    // 14 and a header of 16, as LoadSpreadIni does.
    if (v != 0) {
        grid.setRowHeight(Spread::kAll, v);
        grid.setRowHeight(0, v + 2);
    }
    SaveSpreadIni_Gn(form, grid, QStringLiteral("RowHeight"), typed, suffix);
}

void changeFontSize(QWidget& form, SpreadGrid& grid, const QString& suffix)
{
    // The size is read from the first data cell, which stands for the whole grid here.
    grid.setCol(1);
    grid.setRow(1);
    // Rounded for display: 9.75 is offered as 10, and confirming 10 changes nothing.
    const int current = int(std::lround(grid.FontSize()));
    const QString typed = askSize(QStringLiteral("변경할 글자의 크기를 입력하세요.(입력범위: 8~60, 0:기본값)"),
                                  QStringLiteral("그리드내 글자크기 변경"), current, 8, 60);
    const double v = PrivateProfile::leadingNumber(typed);
    if (typed.isEmpty() || v == current)
        return;
    if (v != 0) {
        // Data rows first, then header row 0, the same two writes as in LoadSpreadIni, so the grid
        // looks the same now and after reopening.
        grid.setCol(Spread::kAll);
        grid.setRow(Spread::kAll);
        grid.setFontSize(v);
        grid.setRow(0);
        grid.setFontSize(v);
    }
    SaveSpreadIni_Gn(form, grid, QStringLiteral("FontSize"), typed, suffix);
}

// Only the layout file is deleted. The open window keeps its present layout, which is why the
// closing message asks the user to reopen it.
void resetLayout(QWidget& form, const QString& suffix)
{
    const QString question = QStringLiteral("해당폼의 폼의 위치 및 크기, 그리드의 각 칸의 넓이\r\n\r\n"
                                            ", 줄높이, 글자크기등이 모두 초기화 됩니다.\r\n\r\n"
                                            "초기화 하시겠습니까?");
    if (MsgYesNo(question, QString(), true) != vbYes)
        return;
    DelFormIni(form.objectName() + suffix);
    MsgInfo(QStringLiteral("초기화를 완료하였습니다.\r\n\r\n"
                           "현재창을 닫고 다시 열어 주셔야 초기화된 형태가 제대로 보여집니다."));
}

// Command 6 turns over the rows tagged "subtot", command 7 every other row.
// The report column chooser for the grid, modal.
void showReportColumns(QWidget& form, SpreadGrid& grid)
{
    // The chooser lives on the stack, so it must stay modal; it gets its window and grid before it
    // is shown.
    FrmSprRPTCol chooser(&form);
    chooser.SetParam(&form, &grid);
    ExecDialog(chooser);
}

// Flips the hidden state of each matching row instead of setting it, so the same command undoes
// itself. With rows 3 and 5 of 5 tagged, true flips 3 and 5 and false flips 1, 2 and 4. A row
// hidden earlier with Ctrl+E is therefore shown again by a flip that includes it.
void toggleSubtotals(SpreadGrid& grid, bool subtotalRows)
{
    // The caller's setting is put back at the end, so a caller that had redrawing off keeps it
    // off.
    const bool redraw = grid.ReDraw();
    grid.setReDraw(false);
    for (int r = 1; r <= grid.MaxRows(); ++r) {
        // The tag is kept on the cell in column 0 of each row.
        grid.setCol(0);
        grid.setRow(r);
        const bool tagged = grid.CellTag() == QLatin1String("subtot");
        if (tagged == subtotalRows)
            grid.setRowHidden(!grid.RowHidden());
    }
    grid.setReDraw(redraw);
    grid.Refresh();
}

}  // namespace

// --- house style ----------------------------------------------------------------------------------------

void CommonSpreadDesign(SpreadGrid& grid, bool bReadOnly, bool bClearRows, bool bUserColAction, bool bSingleSelect,
                        bool bOddEvenColor)
{
    // Each step is guarded alone. Where a step has several calls, a failure skips only the rest of
    // that step.
    step([&] { grid.setAppearanceStyle(0); });
    if (bReadOnly) {
        step([&] {
            if (bSingleSelect)
                grid.setOperationMode(3);
        });
        step([&] {
            grid.setCursorType(0);
            grid.setCursorStyle(2);
            grid.setSelectBlockOptions(0);
        });
        step([&] {
            // Locking through kAll covers the whole grid without a loop.
            grid.setCol(Spread::kAll);
            grid.setRow(Spread::kAll);
            grid.setLock(true);
        });
    } else {
        step([&] {
            grid.setEditModePermanent(true);
            grid.setEditModeReplace(true);
        });
    }
    step([&] { grid.setNoBeep(true); });
    step([&] {
        if (bUserColAction)
            grid.setUserColAction(1);
    });
    step([&] {
        grid.setShadowColor(kShadowColor);
        grid.setShadowText(kShadowText);
    });
    step([&] { grid.setDAutoCellTypes(true); });
    step([&] { grid.setBackColorStyle(1); });
    step([&] { grid.setSelBackColor(kSelBackColor); });
    step([&] { grid.setTextTip(1); });
    step([&] {
        if (bClearRows)
            grid.setMaxRows(0);
    });
    step([&] { grid.SetRefStyle(2); });
    step([&] {
        // Colour numbers are r + 256 * g + 65536 * b: the even rows' 16513523 is 243 + 256 * 249 +
        // 65536 * 251, or RGB(243, 249, 251).
        if (bOddEvenColor)
            grid.SetOddEvenRowColor(OddRowBackColor(), 0, EvenRowBackColor(), 0);
    });
    step([&] {
        for (int action = 0; action < 3; ++action)
            grid.SetActionKey(action, false, false, 0);
    });
    step([&] {
        if (bClearRows && grid.RowHeadersShow())
            grid.SetText(0, 0, QStringLiteral("No"));
    });
}

void SetNumberCell(SpreadGrid& grid, int lCol, int nDecPlaces, bool bVCenter, int lRow, bool bNegRed, bool bHCenter)
{
    // The properties below act on the current cell, so Col and Row come first; they are left on
    // the target afterwards.
    grid.setCol(lCol);
    grid.setRow(lRow);
    grid.setCellType(Spread::CellTypeNumber);
    grid.setTypeNumberDecPlaces(nDecPlaces);
    grid.setTypeNumberShowSep(true);
    grid.setTypeNumberMax(kNumberCellLimit);
    grid.setTypeNumberMin(-kNumberCellLimit);
    // The three flags only switch something on; false writes nothing instead of clearing the
    // setting.
    if (bVCenter)
        grid.setTypeVAlign(Spread::AlignCenter);
    if (bHCenter)
        grid.setTypeHAlign(Spread::AlignCenter);
    if (bNegRed)
        grid.setTypeNegRed(true);
}

void DeleteSheetRow(SpreadGrid& grid, int lRow, bool bShowMsg, bool bTrimRows)
{
    // The active row is looked up before the deletion, which may move it.
    if (lRow == Spread::kActive)
        lRow = grid.ActiveRow();
    grid.DeleteRows(lRow, 1);
    // If DataRowCnt is 6 in a grid of 10 rows, rows 7 to 10 go as well.
    if (bTrimRows)
        grid.setMaxRows(grid.DataRowCnt());
    grid.Refresh();
    if (bShowMsg)
        ShowFloatMsg(QStringLiteral("자료를 삭제하였습니다."), 500, 1);
}

void SetColHidden(SpreadGrid& grid, int lCol, bool bHidden)
{
    // Hiding needs Col moved to the target. Both ends of the column block are kept and put back,
    // so a caller working on a block can carry on.
    const int previous = grid.Col();
    const int previous2 = grid.Col2();
    grid.setCol(lCol);
    grid.setColHidden(bHidden);
    grid.setCol(previous);
    grid.setCol2(previous2);
}

quint32 OddRowBackColor()
{
    return 16777215;
}

quint32 EvenRowBackColor()
{
    return 16513523;
}

// --- context menu, shortcut keys, find --------------------------------------------------------------------

void ShowSheetMenu(QWidget& form, SpreadGrid& grid, bool bReportCols, const QString& sIniSuffix, bool bShortcutList,
                   bool bSubtotals)
{
    // The two leading digits are the command number that popup() returns, so they must match the
    // case labels below.
    QStringList items{QStringLiteral("01그리드 【줄높이】변경"), QStringLiteral("02【글자크기】       변경"), QStringLiteral("-"),
                      QStringLiteral("03폼 및 그리드 설정【초기화】")};
    if (bReportCols)
        items << QStringLiteral("-") << QStringLiteral("04【보고서】용 칼럼 설정");
    // The shortcut list is offered only together with the report columns; bShortcutList alone adds
    // nothing.
    if (bReportCols && bShortcutList)
        items << QStringLiteral("-") << QStringLiteral("05시트내 【단축키】 목록");
    if (bSubtotals)
        items << QStringLiteral("-") << QStringLiteral("06【소계】숨김/보기") << QStringLiteral("07【소계만】보기/해제");
    items << QStringLiteral("-") << QStringLiteral("00메    뉴      닫    기");

    switch (SheetMenu::popup(&grid, items)) {
    case 1: changeRowHeight(form, grid, sIniSuffix); break;
    case 2: changeFontSize(form, grid, sIniSuffix); break;
    case 3: resetLayout(form, sIniSuffix); break;
    case 4: showReportColumns(form, grid); break;
    case 5: ShowSheetShortcutList(grid); break;
    case 6: toggleSubtotals(grid, true); break;
    case 7: toggleSubtotals(grid, false); break;
    default: break;
    }
}

void SheetShortcutKey(SpreadGrid& grid, int KeyCode, int Shift)
{
    if (Shift != 2)
        return;
    // The codes are those of the capital letters: 70 is F, 69 E, 87 W and 72 H.
    switch (KeyCode) {
    case 70: ShowFindInSheet(grid, -1, -1); break;
    case 69:
        // With the header as active row there is no data row to hide.
        if (grid.ActiveRow() == 0)
            return;
        grid.setRow(grid.ActiveRow());
        grid.setRowHidden(true);
        break;
    // Shows only the direct neighbours: from row 5 these are rows 4 and 6, and a hidden row 7
    // stays hidden. The tests keep the header and the row after the last one out of it.
    case 87: {
        const int active = grid.ActiveRow();
        if (active > 1) {
            grid.setRow(active - 1);
            grid.setRowHidden(false);
        }
        if (active < grid.MaxRows()) {
            grid.setRow(active + 1);
            grid.setRowHidden(false);
        }
        break;
    }
    case 72: ShowSheetShortcutList(grid); break;
    default: break;
    }
}

void ShowSheetShortcutList(SpreadGrid& grid)
{
    MsgInfo(QStringLiteral(" - Ctrl + H : 단축키 목록보기\r\n\r\n"
                           " - Ctrl + F : 찾기\r\n\r\n"
                           " - Ctrl + E : 행숨김\r\n\r\n"
                           " - Ctrl + W : 행숨김 취소(아래/위행)"),
            QStringLiteral("시트내 단축키 목록"));
    grid.SetFocus();
}

void ShowFindInSheet(SpreadGrid& grid, int MinCol, int MaxCol)
{
    FrmFindInSpread dialog(grid.window());
    dialog.SetFormInit(&grid, MinCol, MaxCol);
    ExecDialog(dialog);
}

void ConnectSheetServices(QWidget& form, SpreadGrid& grid)
{
    // The form is the context object, so the connection ends with it and the captured reference is
    // not used after the form is gone.
    QObject::connect(&grid, &SpreadGrid::MouseDown, &form, [&form, &grid](int button, int, int, int) {
        if (button == 2)
            ShowSheetMenu(form, grid, false, QString(), false, true);
    });
    QObject::connect(&grid, &SpreadGrid::KeyDown, &form,
                     [&grid](int& keyCode, int shift) { SheetShortcutKey(grid, keyCode, shift); });
    QObject::connect(&grid, &SpreadGrid::ColWidthChanged, &form, [&form, &grid](int col1, int col2) {
        // One change can cover several columns: 3 to 5 writes three entries. They go to the file
        // without a suffix, the one LoadFormIni reads when its suffix is empty too.
        for (int c = col1; c <= col2; ++c)
            SaveColWidthIni(form, grid, c, QString(), -1);
    });
}

// --- seams ----------------------------------------------------------------------------------------------------

namespace SheetMenu {

void setPopupHandler(PopupHandler handler)
{
    g_popup = std::move(handler);
}

int popup(QWidget* owner, const QStringList& items)
{
    return g_popup ? g_popup(owner, items) : ShowPopupMenu(owner, items);
}

QString inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    QInputDialog box;
    box.setObjectName(QStringLiteral("InputBox"));
    box.setInputMode(QInputDialog::TextInput);
    box.setLabelText(prompt);
    box.setWindowTitle(title);
    box.setTextValue(defaultText);
    // An accepted empty text and Cancel look the same to the caller.
    return ExecDialog(box) == QDialog::Accepted ? box.textValue() : QString();
}

}  // namespace SheetMenu
