// The find dialog: along the rows and down the columns, wrapping once, hidden columns passed over.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "grid/FrmFindInSpread.h"
#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"
#include "ui/DialogService.h"
#include "support/ScriptedMessageService.h"

namespace {

// A 4 x 4 grid:      col 1   col 2     col 3    col 4
//            row 1   "kim"   "park"    "lee"    "x"
//            row 2   "x"     "kimchi"  "x"      "x"
//            row 3   "x"     "x"       "x"      "kim"
//            row 4   "lee"   "x"       "x"      "x"
class FindInSpreadTest : public testing::Test {
protected:
    // The dialog is bound to the grid after the cells are filled; the tests then only move the
    // active cell and search from there.
    FindInSpreadTest()
    {
        // Text, direction and tick outlive a dialog, so values kept by an earlier test would
        // otherwise appear in this one.
        FrmFindInSpread::resetKeptValues();
        grid.setMaxCols(4);
        grid.setMaxRows(4);
        const char* cells[4][4] = {
            {"kim", "park", "lee", "x"}, {"x", "kimchi", "x", "x"}, {"x", "x", "x", "kim"}, {"lee", "x", "x", "x"}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                grid.SetText(c + 1, r + 1, cells[r][c]);
        dialog.SetFormInit(&grid, -1, -1);
    }
    // Sets the text, direction and tick, then clicks "다음 찾기"; answers the active cell as "c,r".
    QString findNext(const QString& text, int direction, bool whole)
    {
        // Controls are looked up by object name and used at once, so renaming one in the dialog
        // breaks the tests at run time, not when compiling.
        dialog.findChild<QLineEdit*>("txtFindWd")->setText(text);
        dialog.findChild<QComboBox*>("cboFindDir")->setCurrentIndex(direction);
        dialog.findChild<QCheckBox*>("chkSameAll")->setChecked(whole);
        dialog.findChild<QPushButton*>("cmdFind")->click();
        return QString("%1,%2").arg(grid.ActiveCol()).arg(grid.ActiveRow());
    }

    SpreadGrid grid;
    FrmFindInSpread dialog;
};

TEST_F(FindInSpreadTest, AlongTheRowsFindsNextAndWrapsOnceToTheTop)
{
    // The active cell holds "kim" itself. The search starts behind it, so it is found last, after
    // the wrap.
    grid.SetActiveCell(1, 1);
    EXPECT_EQ("2,2", findNext("kim", 0, false));  // contains: "kimchi"
    EXPECT_EQ("4,3", findNext("kim", 0, false));
    EXPECT_EQ("1,1", findNext("kim", 0, false));  // wrapped to row 1
    EXPECT_EQ(1, grid.TopRow());
    EXPECT_TRUE(testMessages().boxTexts().isEmpty());
}

TEST_F(FindInSpreadTest, WholeCellTickSkipsLongerCells)
{
    grid.SetActiveCell(1, 1);
    // "kimchi" in column 2, row 2 contains the text but is longer, so the first match is column 4,
    // row 3.
    EXPECT_EQ("4,3", findNext("kim", 0, true));
}

TEST_F(FindInSpreadTest, DownTheColumnsFindsNextColumnAndWrapsFromTheFirst)
{
    grid.SetActiveCell(1, 1);
    EXPECT_EQ("2,2", findNext("kim", 1, false));
    EXPECT_EQ("4,3", findNext("kim", 1, false));
    EXPECT_EQ("1,1", findNext("kim", 1, false));
    // Below column 3, row 1 and in column 4 there is no "lee", so the search goes on at column 1
    // and finds row 4.
    grid.SetActiveCell(3, 1);
    EXPECT_EQ("1,4", findNext("lee", 1, true));  // wrapped from the first column
}

TEST_F(FindInSpreadTest, HiddenColumnsArePassedOverAndHiddenRowsSearched)
{
    // Takes "kimchi" out of reach, while the match in column 4 lies in row 3, which is hidden
    // next. Both directions must therefore end at 4,3.
    SetColHidden(grid, 2, true);
    grid.setRow(3);
    grid.setRowHidden(true);
    grid.SetActiveCell(1, 1);
    EXPECT_EQ("4,3", findNext("kim", 0, false));
    grid.SetActiveCell(1, 1);
    EXPECT_EQ("4,3", findNext("kim", 1, false));
}

TEST_F(FindInSpreadTest, OnlyTheActiveCellOrNothingReportsNoMatch)
{
    grid.SetActiveCell(2, 1);
    // "park" stands only in the active cell. That does not count as a match, so the cell stays and
    // a message appears.
    EXPECT_EQ("2,1", findNext("park", 0, true));
    EXPECT_EQ("2,1", findNext("nobody", 1, false));
    ASSERT_EQ(2, testMessages().boxTexts().size());
    EXPECT_EQ("일치하는 데이터가 없습니다.", testMessages().lastBox().text);
    EXPECT_EQ("검색실패", testMessages().lastBox().title);
}

TEST_F(FindInSpreadTest, TextDirectionAndTickComeBackAtTheNextOpening)
{
    grid.SetActiveCell(1, 1);
    // Sets all three values away from their state after a reset, so a new dialog showing them must
    // have taken them from the kept ones.
    findNext("lee", 1, true);
    dialog.reject();
    FrmFindInSpread again;
    EXPECT_EQ("lee", again.findChild<QLineEdit*>("txtFindWd")->text());
    EXPECT_EQ(1, again.findChild<QComboBox*>("cboFindDir")->currentIndex());
    EXPECT_TRUE(again.findChild<QCheckBox*>("chkSameAll")->isChecked());
    EXPECT_EQ("찾기", again.windowTitle());
    EXPECT_EQ("다음 찾기(&N)", again.findChild<QPushButton*>("cmdFind")->text());
    EXPECT_TRUE(again.findChild<QPushButton*>("cmdFind")->isDefault());
}

TEST_F(FindInSpreadTest, ShowFindInSheetRunsModallyAndTheDialogStaysOpenAfterAMatch)
{
    grid.SetActiveCell(1, 1);
    QStringList found;
    // Queued before the call, because ShowFindInSheet runs the dialog modally and returns only
    // once it is closed.
    DialogService::pushDriver([&found, this](QDialog& d) {
        d.findChild<QLineEdit*>("txtFindWd")->setText("kim");
        for (int i = 0; i < 2; ++i) {
            d.findChild<QPushButton*>("cmdFind")->click();
            // Visibility is noted after each click, so both matches prove that the dialog stays
            // open.
            found << QString("%1,%2|%3").arg(grid.ActiveCol()).arg(grid.ActiveRow()).arg(d.isVisible());
        }
        // Ends the modal run; without it ShowFindInSheet would not return.
        d.findChild<QPushButton*>("cmdClose")->click();
    });
    ShowFindInSheet(grid, -1, -1);
    EXPECT_EQ((QStringList{"2,2|1", "4,3|1"}), found);
}

}  // namespace
