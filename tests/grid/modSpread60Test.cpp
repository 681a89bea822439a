// House style, cell services, the context menu and the shortcut keys.
#include <QApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "core/AppState.h"
#include "grid/FrmFindInSpread.h"
#include "grid/PrivateProfile.h"
#include "grid/SpreadGrid.h"
#include "grid/modFormIni.h"
#include "grid/modSpread60.h"
#include "ui/SpreadCellAccess.h"
#include "ui/modWinApi.h"
#include "ui/DialogService.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

// The flags stand in the order in which CommonSpreadDesign takes them; caller just labels a
// failure.
struct DesignCase {
    const char* caller;
    bool readOnly, clearRows, userColAction, singleSelect, oddEven;
};

// A grid as a window designs it: three rows of data, row headers shown.
std::unique_ptr<SpreadGrid> designedGrid()
{
    auto grid = std::make_unique<SpreadGrid>();
    grid->setMaxCols(3);
    grid->setMaxRows(3);
    // The rows get text so that the clearing flag has data to remove.
    for (int r = 1; r <= 3; ++r)
        grid->SetText(1, r, QString::number(r));
    return grid;
}

TEST(CommonSpreadDesignTest, FlagCombinationsTheWindowsPass)
{
    const DesignCase cases[] = {
        {"list windows", true, true, true, true, true},
        {"cash book", false, true, true, true, true},
        {"report 2", true, true, true, true, false},
        {"reports 9 and 10", true, false, false, true, true},
        {"single select without read-only", false, false, false, true, false},
    };
    for (const DesignCase& c : cases) {
        // A new grid per case, because the design of one case would otherwise carry over into the
        // next.
        auto grid = designedGrid();
        CommonSpreadDesign(*grid, c.readOnly, c.clearRows, c.userColAction, c.singleSelect, c.oddEven);
        SCOPED_TRACE(c.caller);
        EXPECT_EQ(c.clearRows ? 0 : 3, grid->MaxRows());
        // The corner cell at column 0, row 0 gets its caption together with the clearing of the
        // rows; without clearing it stays empty.
        EXPECT_EQ(c.clearRows ? "No" : "", SpreadGetText(grid.get(), 0, 0));
        EXPECT_EQ(c.userColAction ? 1 : 0, grid->UserColAction());
        // Operation mode 3 (whole-row single selection) only for read-only lists.
        EXPECT_EQ(c.readOnly && c.singleSelect ? 3 : 0, grid->OperationMode());
        EXPECT_EQ(c.readOnly && c.singleSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems,
                  grid->selectionBehavior());
        EXPECT_EQ(!c.readOnly, grid->EditModePermanent());
        EXPECT_EQ(!c.readOnly, grid->EditModeReplace());
        EXPECT_EQ(16048844u, grid->ShadowColor());
        EXPECT_EQ(0u, grid->ShadowText());
        EXPECT_EQ(12254974u, grid->SelBackColor());
        // The row count changes after the design was applied, so rows added to a cleared grid must
        // also take on locking and colours. Two rows are enough to have an odd and an even one.
        grid->setMaxRows(2);
        // The model counts from 0 and the grid from 1: model row 0 is grid row 1, an odd row, and
        // model column 1 is grid column 2.
        const QModelIndex odd = grid->sheet().index(0, 1);
        const QModelIndex even = grid->sheet().index(1, 1);
        EXPECT_EQ(c.readOnly, !(grid->sheet().flags(odd) & Qt::ItemIsEditable));
        const QColor oddBack = odd.data(Qt::BackgroundRole).value<QBrush>().color();
        const QColor evenBack = even.data(Qt::BackgroundRole).value<QBrush>().color();
        if (c.oddEven) {
            EXPECT_EQ(QColor(255, 255, 255), oddBack);
            EXPECT_EQ(QColor(243, 249, 251), evenBack);
        } else {
            EXPECT_FALSE(even.data(Qt::BackgroundRole).isValid());
        }
        EXPECT_TRUE(testMessages().records().empty());
    }
}

TEST(CommonSpreadDesignTest, NoCornerTextWithoutRowHeaders)
{
    auto grid = designedGrid();
    grid->setRowHeadersShow(false);
    CommonSpreadDesign(*grid, true, true, true, true, true);
    EXPECT_EQ(0, grid->MaxRows());
    EXPECT_EQ("", SpreadGetText(grid.get(), 0, 0));
}

TEST(CommonSpreadDesignTest, HouseColoursAsColourNumbers)
{
    EXPECT_EQ(16777215u, OddRowBackColor());
    // Red is the lowest byte: 251 * 65536 + 249 * 256 + 243 = 16513523, the same colour as
    // QColor(243, 249, 251) in the design test.
    EXPECT_EQ(16513523u, EvenRowBackColor());
}

TEST(CellServicesTest, SetNumberCellFormatsTheWholeColumnWithSeparatorsAndRedNegatives)
{
    SpreadGrid grid;
    grid.setMaxCols(5);
    grid.setMaxRows(2);
    SetNumberCell(grid, 5, 0);
    grid.setMaxRows(4);  // rows added later are number cells too
    grid.SetText(5, 4, "1234567");
    grid.SetText(5, 3, "-5");
    grid.SetText(5, 2, "1000000000000");  // beyond twelve nines: refused
    // Takes a grid row and reads what column 5 displays, at model column 4. Display and stored
    // text differ: row 4 shows 1,234,567 but SpreadGetText still returns 1234567.
    const auto shown = [&grid](int r) { return grid.sheet().index(r - 1, 4).data().toString(); };
    EXPECT_EQ("1,234,567", shown(4));
    EXPECT_EQ("-5", shown(3));
    EXPECT_EQ(QColor(Qt::red), grid.sheet().index(2, 4).data(Qt::ForegroundRole).value<QBrush>().color());
    EXPECT_EQ("", shown(2));
    EXPECT_EQ(int(Qt::AlignRight | Qt::AlignVCenter), grid.sheet().index(3, 4).data(Qt::TextAlignmentRole).toInt());
    EXPECT_EQ("1234567", SpreadGetText(&grid, 5, 4));
}

TEST(CellServicesTest, SpreadSetCellTypeEmptyRangeChangesNothing)
{
    SpreadGrid grid;
    grid.setMaxCols(5);
    grid.setMaxRows(10);
    // The arguments after the type are first row, last row, first column, last column. Columns 5
    // to 4 form an empty range, so nothing may change, and the ends must not be swapped: column 4
    // keeps type 1.
    SpreadSetCellType(&grid, 13, 1, 10, 5, 4);
    grid.setCol(4);
    grid.setRow(1);
    EXPECT_EQ(1, grid.CellType());
    SpreadSetCellType(&grid, 13, 1, 2, 3, 4);
    // Walks one row and one column beyond the range of rows 1 to 2 and columns 3 to 4, so that a
    // limit off by one shows up.
    for (int r = 1; r <= 3; ++r)
        for (int c = 2; c <= 5; ++c) {
            grid.setCol(c);
            grid.setRow(r);
            EXPECT_EQ(c >= 3 && c <= 4 && r <= 2 ? 13 : 1, grid.CellType()) << c << "," << r;
        }
}

TEST(CellServicesTest, DeleteSheetRowRemovesTheActiveRowAndTrims)
{
    SpreadGrid grid;
    grid.setMaxCols(2);
    grid.setMaxRows(3);
    for (int r = 1; r <= 3; ++r)
        grid.SetText(1, r, QString("row%1").arg(r));
    grid.SetActiveCell(1, 2);
    // Row -2 stands for the active row, here row 2, so row3 moves up into its place. The one
    // floating message belongs to this call; the two deletions below pass false there and add
    // none.
    DeleteSheetRow(grid, -2, true, true);
    EXPECT_EQ(2, grid.MaxRows());
    EXPECT_EQ(grid.DataRowCnt(), grid.MaxRows());
    EXPECT_EQ("row3", SpreadGetText(&grid, 1, 2));
    EXPECT_EQ(QStringList{"자료를 삭제하였습니다."}, testMessages().floatTexts());

    DeleteSheetRow(grid, 1, false, true);
    DeleteSheetRow(grid, 1, false, true);
    EXPECT_EQ(0, grid.MaxRows());  // deleting the last data row leaves an empty grid
}

TEST(CellServicesTest, SetColHiddenLeavesTheCallersColumn)
{
    SpreadGrid grid;
    grid.setMaxCols(4);
    grid.setCol(3);
    // Hiding a column must not leave the grid's current column changed, since the caller may go on
    // using it. Column 1 is index 0 for isColumnHidden.
    SetColHidden(grid, 1, true);
    EXPECT_EQ(3, grid.Col());
    EXPECT_TRUE(grid.isColumnHidden(0));
    SetColHidden(grid, 3, true);
    EXPECT_EQ(3, grid.Col());
    SetColHidden(grid, 1, false);
    EXPECT_FALSE(grid.isColumnHidden(0));
}

TEST(CellServicesTest, SetColHiddenOfColumnZeroHidesTheRowNumbers)
{
    SpreadGrid grid;
    grid.setMaxCols(4);
    grid.setMaxRows(3);
    grid.resize(300, 150);
    grid.show();
    // Kept to compare with later: hiding the row numbers must move the cells to the left, and
    // showing them again must bring back this exact position.
    const int viewportLeft = grid.viewport()->geometry().left();
    grid.setCol(2);
    SetColHidden(grid, 0, true);
    EXPECT_EQ(2, grid.Col());
    EXPECT_FALSE(grid.verticalHeader()->isVisible());
    EXPECT_LT(grid.viewport()->geometry().left(), viewportLeft);  // the cells move into the freed room
    EXPECT_FALSE(grid.rowHeadersVisible());
    // ColHidden answers for the current column, so column 0 is selected first.
    grid.setCol(0);
    EXPECT_TRUE(grid.ColHidden());
    EXPECT_TRUE(grid.RowHeadersShow());    // the grid's own setting is kept for when the column shows again
    EXPECT_FALSE(grid.isColumnHidden(0));  // column 1 is untouched

    SetColHidden(grid, 0, false);
    EXPECT_TRUE(grid.verticalHeader()->isVisible());
    EXPECT_EQ(viewportLeft, grid.viewport()->geometry().left());
    EXPECT_FALSE(grid.ColHidden());

    // A grid designed without row headers does not get them from showing column 0.
    grid.setRowHeadersShow(false);
    SetColHidden(grid, 0, true);
    SetColHidden(grid, 0, false);
    EXPECT_FALSE(grid.verticalHeader()->isVisible());
    // The row numbers show when two conditions hold: the grid's own setting is on and column 0 is
    // not hidden. The hide and show above left the second one met, so the setting alone now
    // decides.
    grid.setRowHeadersShow(true);
    EXPECT_TRUE(grid.verticalHeader()->isVisible());
}

// The context menu on a window with a grid, with the menu and input boxes scripted.
class SheetMenuTest : public testing::Test {
protected:
    // The popup handler stands in for the real menu: it notes the items offered and answers with
    // the number in chosen. It is global and holds this fixture's address, so the destructor has
    // to remove it before the next test.
    SheetMenuTest()
    {
        form.setObjectName("FrmClient_Admin");
        grid = new SpreadGrid(&form);
        grid->setObjectName("spList");
        grid->setMaxCols(3);
        grid->setMaxRows(4);
        grid->setRowHeight(-1, 15);
        SheetMenu::setPopupHandler([this](QWidget*, const QStringList& items) {
            shownItems = items;
            return chosen;
        });
    }
    ~SheetMenuTest() override { SheetMenu::setPopupHandler({}); }

    void typeInto(const QString& text)
    {
        // Queues an answer for one input box, so a test calls this once per prompt it expects, in
        // order, before opening the menu. The prompt is noted as label|title|offered text before
        // the answer overwrites that text.
        DialogService::pushDriver([text](QDialog& d) {
            auto& box = dynamic_cast<QInputDialog&>(d);
            prompts << box.labelText() + "|" + box.windowTitle() + "|" + box.textValue();
            box.setTextValue(text);
            box.accept();
        });
    }
    void cancelBox()
    {
        DialogService::pushDriver([](QDialog& d) { d.reject(); });
    }
    QString stored(const QString& key) const
    {
        return PrivateProfile::GetPrivateProfileString("spList_General", key, "<none>", FormIniPath("FrmClient_Admin"));
    }
    void menu(int command)
    {
        // Set first, because the popup handler returns it while ShowSheetMenu is running. It is
        // the number at the start of the item's text, so 6 picks the item beginning with 06.
        chosen = command;
        ShowSheetMenu(form, *grid, false, "", false, true);
    }

    TestProgramFolder folder;
    QWidget form;
    SpreadGrid* grid;
    int chosen = 0;
    QStringList shownItems;
    // Static, so the dialog drivers reach it without capturing the fixture. It therefore keeps its
    // texts from one test to the next, and a test that compares them clears it first.
    static inline QStringList prompts;
};

TEST_F(SheetMenuTest, ItemsFollowTheArguments)
{
    // With the last flag alone set, the list holds items 06 and 07. The second call sets the other
    // two flags instead and gets 04 and 05. Separators appear as - and are compared too.
    menu(0);
    EXPECT_EQ((QStringList{"01그리드 【줄높이】변경", "02【글자크기】       변경", "-", "03폼 및 그리드 설정【초기화】", "-",
                           "06【소계】숨김/보기", "07【소계만】보기/해제", "-", "00메    뉴      닫    기"}),
              shownItems);
    ShowSheetMenu(form, *grid, true, "", true, false);
    EXPECT_EQ((QStringList{"01그리드 【줄높이】변경", "02【글자크기】       변경", "-", "03폼 및 그리드 설정【초기화】", "-",
                           "04【보고서】용 칼럼 설정", "-", "05시트내 【단축키】 목록", "-", "00메    뉴      닫    기"}),
              shownItems);
}

struct HeightCase {
    const char* name;
    QStringList typed;  // one text per prompt shown
    double dataRows;
    double headerRow;
    QString stored;
};

TEST_F(SheetMenuTest, RowHeightPrompt)
{
    const double header = grid->RowHeight(0);
    // 5 and 101 lie outside 8 to 100 and bring the prompt back until 20 is typed; the header then
    // becomes 20 + 2 = 22. Typing the current 15 stores nothing. 0 is stored but leaves the grid
    // as it is. 12abc is applied as 12 yet stored as typed. An empty text in this table means that
    // the box is cancelled.
    const HeightCase cases[] = {
        {"out of range asks again", {"5", "101", "20"}, 20, 22, "20"},
        {"cancel", {""}, 15, header, "<none>"},
        {"current height", {"15"}, 15, header, "<none>"},
        {"zero stores only", {"0"}, 15, header, "0"},
        {"leading number", {"12abc"}, 12, 14, "12abc"},
    };
    for (const HeightCase& c : cases) {
        SCOPED_TRACE(c.name);
        DelFormIni("FrmClient_Admin");
        grid->setRowHeight(-1, 15);
        grid->setRowHeight(0, header);
        prompts.clear();
        for (const QString& t : c.typed)
            t.isEmpty() ? cancelBox() : typeInto(t);
        menu(1);
        EXPECT_DOUBLE_EQ(c.dataRows, grid->RowHeight(2));
        EXPECT_DOUBLE_EQ(c.headerRow, grid->RowHeight(0));
        EXPECT_EQ(c.stored, stored("RowHeight"));
    }
    // Every repeated prompt shows the current height again.
    prompts.clear();
    // Back to 15, the height both prompts must offer. The refused 5 must not appear as the text of
    // the second one.
    grid->setRowHeight(-1, 15);
    typeInto("5");
    typeInto("16");
    menu(1);
    EXPECT_EQ((QStringList{"변경할 그리드의 줄높이를 입력하세요.(입력범위: 8~100, 0:기본값)|그리드의 줄높이 변경|15",
                           "변경할 그리드의 줄높이를 입력하세요.(입력범위: 8~100, 0:기본값)|그리드의 줄높이 변경|15"}),
              prompts);
}

TEST_F(SheetMenuTest, FontSizeAppliesToCellsAndHeaderAndIsStored)
{
    prompts.clear();
    typeInto("61");
    typeInto("12");
    menu(2);
    // ASSERT, because prompts[0] is read next. Two prompts show that 61, just above the limit of
    // 60, was refused.
    ASSERT_EQ(2, prompts.size());
    EXPECT_TRUE(prompts[0].startsWith("변경할 글자의 크기를 입력하세요.(입력범위: 8~60, 0:기본값)|그리드내 글자크기 변경|"));
    grid->setCol(3);
    grid->setRow(4);
    EXPECT_DOUBLE_EQ(12, grid->FontSize());
    grid->setRow(0);
    EXPECT_DOUBLE_EQ(12, grid->FontSize());
    EXPECT_EQ("12", stored("FontSize"));
}

TEST_F(SheetMenuTest, ResetDeletesTheLayoutFileOnlyAfterYes)
{
    SaveSpreadIni_Gn(form, *grid, "FontSize", "12", "");
    ASSERT_TRUE(QFile::exists(FormIniPath("FrmClient_Admin")));
    // The answer is queued before the menu runs, since the question is asked and answered inside
    // that call.
    testMessages().answer(vbNo);
    menu(3);
    EXPECT_TRUE(QFile::exists(FormIniPath("FrmClient_Admin")));

    testMessages().answer(vbYes);
    menu(3);
    EXPECT_FALSE(QFile::exists(FormIniPath("FrmClient_Admin")));
    const QStringList boxes = testMessages().boxTexts();
    // Three boxes in all: the question answered with No, the question answered with Yes, and the
    // final notice. Refusing gives no notice of its own.
    ASSERT_EQ(3, boxes.size());
    EXPECT_EQ("해당폼의 폼의 위치 및 크기, 그리드의 각 칸의 넓이\r\n\r\n, 줄높이, 글자크기등이 모두 초기화 됩니다."
              "\r\n\r\n초기화 하시겠습니까?",
              boxes[1]);
    EXPECT_EQ("초기화를 완료하였습니다.\r\n\r\n현재창을 닫고 다시 열어 주셔야 초기화된 형태가 제대로 보여집니다.",
              testMessages().lastBox().text);
    EXPECT_EQ(g_sAppTitle, testMessages().lastBox().title);
}

TEST_F(SheetMenuTest, SubtotalCommandsTurnRowsOverAndBack)
{
    grid->setCol(0);
    grid->setRow(2);
    // A row counts as a subtotal row by this tag on its cell in column 0. Command 6 hides those
    // rows and command 7 the others, and repeating a command shows them again.
    grid->setCellTag("subtot");
    // One character per row from the top, H for hidden: -H-- means that row 2 alone is hidden.
    const auto hidden = [this] {
        QString h;
        for (int r = 0; r < 4; ++r)
            h += grid->isRowHidden(r) ? 'H' : '-';
        return h;
    };
    menu(6);
    EXPECT_EQ("-H--", hidden());
    menu(6);
    EXPECT_EQ("----", hidden());
    menu(7);
    EXPECT_EQ("H-HH", hidden());
    menu(7);
    EXPECT_EQ("----", hidden());
}

TEST_F(SheetMenuTest, ShortcutKeysHideAndShowRowsOnlyWithCtrlAlone)
{
    const auto hidden = [this] {
        QString h;
        for (int r = 0; r < 4; ++r)
            h += grid->isRowHidden(r) ? 'H' : '-';
        return h;
    };
    grid->setRow(-1);
    grid->setRowHidden(true);
    grid->SetActiveCell(1, 1);
    // The second argument is a key code, here W, and the third a set of modifiers: 2 is Ctrl and 3
    // is Ctrl with Shift. The shortcuts want exactly 2.
    SheetShortcutKey(*grid, 87, 3);  // Ctrl+Shift+W: nothing
    EXPECT_EQ("HHHH", hidden());
    // Ctrl+W shows the neighbours of the active row. Row 1 has none above it, so row 2 alone
    // appears.
    SheetShortcutKey(*grid, 87, 2);  // row 1: only the row below
    EXPECT_EQ("H-HH", hidden());
    grid->SetActiveCell(1, 4);
    SheetShortcutKey(*grid, 87, 2);  // last row: only the row above
    EXPECT_EQ("H--H", hidden());

    grid->setRow(-1);
    grid->setRowHidden(false);
    grid->SetActiveCell(2, 3);
    SheetShortcutKey(*grid, 69, 2);
    EXPECT_EQ("--H-", hidden());
    EXPECT_EQ(3, grid->ActiveRow());  // Ctrl+E does not move the active cell
    // Row 3 is both active and hidden, and its neighbours 2 and 4 are visible already, so nothing
    // changes.
    SheetShortcutKey(*grid, 87, 2);
    EXPECT_EQ("--H-", hidden());  // never the active row itself
}

TEST_F(SheetMenuTest, ShortcutListAndFindKey)
{
    SheetShortcutKey(*grid, 72, 2);
    EXPECT_EQ(" - Ctrl + H : 단축키 목록보기\r\n\r\n - Ctrl + F : 찾기\r\n\r\n - Ctrl + E : 행숨김\r\n\r\n"
              " - Ctrl + W : 행숨김 취소(아래/위행)",
              testMessages().lastBox().text);
    EXPECT_EQ("시트내 단축키 목록", testMessages().lastBox().title);

    QString opened;
    // Queued before the key is sent, because the find window is opened and closed within that
    // call. It is rejected once its name and title are noted.
    DialogService::pushDriver([&opened](QDialog& d) {
        opened = d.objectName() + "|" + d.windowTitle();
        d.reject();
    });
    SheetShortcutKey(*grid, 70, 2);
    EXPECT_EQ("FrmFindInSpread|찾기", opened);
}

}  // namespace

namespace {

TEST_F(SheetMenuTest, ConnectedGridOpensTheMenuOnTheRightButtonAndStoresDraggedWidths)
{
    ConnectSheetServices(form, *grid);
    form.resize(500, 300);
    grid->resize(500, 300);
    // The window has to be visible here: column widths are not stored for a hidden grid, and the
    // mouse and key events need a shown widget.
    form.show();
    chosen = 0;
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    // Item 00 is the closing one, matching chosen = 0, so the menu opens and nothing is carried
    // out.
    EXPECT_EQ("00메    뉴      닫    기", shownItems.value(shownItems.size() - 1));
    emit grid->ColWidthChanged(1, 2);
    EXPECT_EQ(QString::number(grid->ColWidth(2)),
              PrivateProfile::GetPrivateProfileString("spList_ColsWidth", "2", "", FormIniPath("FrmClient_Admin")));

    // Column 1, row 2. The real key press must arrive at the same row hiding as SheetShortcutKey
    // does, and row 2 is index 1 for isRowHidden.
    grid->SetActiveCell(1, 2);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(grid->isRowHidden(1));
}

TEST(CashBookStyleTest, TypingIntoAnEditableGridReplacesTheCellText)
{
    SpreadGrid grid;
    grid.setMaxCols(2);
    grid.setMaxRows(2);
    CommonSpreadDesign(grid, false, false, true, true, true);
    // The text is set before the cell becomes active, so the editor opens with 123 in it. The 9
    // must replace that text and not give 1239, which is what EditModeReplace is for.
    grid.SetText(1, 1, "123");
    grid.show();
    grid.setFocus();
    grid.SetActiveCell(1, 1);
    // The cell is in edit mode as soon as it becomes active.
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(nullptr, editor);
    QTest::keyClicks(editor, "9");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the editor commits through a queued call
    EXPECT_EQ("9", SpreadGetText(&grid, 1, 1));
}

TEST(RowMovesTest, HiddenRowsMoveWithInsertAndDelete)
{
    SpreadGrid grid;
    grid.setMaxCols(1);
    grid.setMaxRows(5);
    grid.setRow(3);
    grid.setRowHidden(true);
    // Inserting one row at row 1 pushes the hidden row from 3 to 4, which is index 3. The hidden
    // mark has to travel with the row and not stay at its old number.
    grid.InsertRows(1, 1);
    EXPECT_TRUE(grid.isRowHidden(3));
    EXPECT_FALSE(grid.isRowHidden(2));
    grid.DeleteRows(4, 1);  // deleting the hidden row itself
    for (int r = 0; r < 5; ++r)
        EXPECT_FALSE(grid.isRowHidden(r)) << r;
}

}  // namespace

namespace {

TEST(PopupMenuTest, TheSheetMenuShowsItsItemTextsThroughThePopupMenu)
{
    // Without a handler the sheet menu is the shell's pop-up menu: item texts become actions, "X"
    // disables the next item across a separator, "[v]" ticks, and the chosen item answers its number.
    QStringList captions;
    // Starts as true so that the check below passes just when the menu really contained a disabled
    // B.
    bool secondEnabled = true;
    // Runs in place of the menu's own loop, notes the captions and returns the ticked action as
    // the one chosen. Separators are skipped, as they have no caption.
    PopupMenuSeam::setExec([&](QMenu& menu, const QPoint&) -> QAction* {
        QAction* ticked = nullptr;
        for (QAction* a : menu.actions()) {
            if (a->isSeparator())
                continue;
            captions << a->text();
            if (a->text() == QStringLiteral("B"))
                secondEnabled = a->isEnabled();
            if (a->isChecked())
                ticked = a;
        }
        return ticked;
    });
    QWidget owner;
    // The ticked item is 03[v]C, so the answer is 3, its leading number. Number and tick mark are
    // stripped from the captions, and X gives no item of its own.
    EXPECT_EQ(3, SheetMenu::popup(&owner, {"01A", "X", "-", "02B", "03[v]C", "00메    뉴      닫    기"}));
    PopupMenuSeam::setExec({});
    EXPECT_EQ(QStringList({"A", "B", "C", "메    뉴      닫    기"}), captions);
    EXPECT_FALSE(secondEnabled);
}

}  // namespace
