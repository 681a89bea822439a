// Scrolling the rows by keys: the top row in sight starts right under the column header, whole, also once
// the rows are scrolled to their end, where the body is not a whole number of rows high.
#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "grid/SpreadGrid.h"

namespace {

class SpreadGridScrollTest : public testing::Test {
protected:
    SpreadGridScrollTest()
    {
        grid.setMaxCols(4);
        grid.setMaxRows(kRows);
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= 4; ++c)
                grid.SetText(c, r, QStringLiteral("%1-%2").arg(r).arg(c));
        grid.resize(360, 240);
        grid.show();
        QApplication::processEvents();
        setBodyHeight(10.5);
    }
    // Makes the body `rows` rows high.
    void setBodyHeight(double rows)
    {
        const int rowHeight = grid.rowHeight(0);
        // The header and whatever else surrounds the body keep their height; only the body
        // changes. The product is cut to whole pixels: 10.5 rows of 25 pixels make 262, which
        // leaves 12 over.
        grid.resize(grid.width(), grid.height() - grid.viewport()->height() + int(rows * rowHeight));
        QApplication::processEvents();
    }
    // Divides by the height of row 1, so that row must stay shown: a hidden row has height 0. The
    // case that hides rows takes 196 and 197.
    int bodyRemainder() const { return grid.viewport()->height() % grid.rowHeight(0); }
    QTableView* frozen() const { return grid.findChild<QTableView*>(); }

    // The top row in sight starts at the top edge of the body, in the frozen part as well, and the active
    // cell is whole in sight.
    void expectWholeRowsInSight(const char* name) const
    {
        // rowAt counts from 0 and gives -1 where there is no row; TopRow counts from 1, hence top
        // + 1 below.
        const int top = grid.rowAt(0);
        ASSERT_GE(top, 0) << name;
        EXPECT_EQ(0, grid.rowViewportPosition(top)) << name << ": row " << top + 1 << " is cut by the header";
        EXPECT_EQ(top + 1, grid.TopRow()) << name;
        const QRect active = grid.visualRect(grid.currentIndex());
        EXPECT_GE(active.top(), 0) << name;
        EXPECT_LE(active.bottom(), grid.viewport()->height()) << name;
        // The frozen part is a table of its own with its own scroll position, so it could lag
        // behind the grid. Without frozen columns it may be absent or hidden.
        if (QTableView* f = frozen(); f && f->isVisible()) {
            EXPECT_EQ(grid.rowViewportPosition(top), f->rowViewportPosition(top)) << name << ": frozen part";
        }
    }

    static constexpr int kRows = 200;
    SpreadGrid grid;
};

TEST_F(SpreadGridScrollTest, TopRowIsWholeAfterKeysThatReachTheEnd)
{
    // Only builds the key presses; nothing is sent until the loop below calls the result. Key,
    // mods and times are copied, as they are gone by then.
    const auto press = [this](Qt::Key key, Qt::KeyboardModifiers mods = {}, int times = 1) {
        return [=, this] {
            for (int i = 0; i < times; ++i)
                QTest::keyClick(&grid, key, mods);
        };
    };
    const struct Case {
        const char* name;
        std::function<void()> setUp;
        std::vector<std::function<void()>> keys;
        // A page is the ten whole rows of the 10.5 row body, so PageUp from row 200 is expected to
        // reach 190.
        int activeRow;
    } cases[] = {
        {"Ctrl+End", [] {}, {press(Qt::Key_End, Qt::ControlModifier)}, kRows},
        {"Ctrl+End then Ctrl+Home",
         [] {},
         {press(Qt::Key_End, Qt::ControlModifier), press(Qt::Key_Home, Qt::ControlModifier)},
         1},
        {"PageDown to the end", [] {}, {press(Qt::Key_PageDown, {}, 30)}, kRows},
        {"PageDown to the end, then one PageUp", [] {}, {press(Qt::Key_PageDown, {}, 30), press(Qt::Key_PageUp)}, kRows - 10},
        {"Down onto the last row", [this] { grid.SetActiveCell(1, kRows - 1); }, {press(Qt::Key_Down)}, kRows},
        {"Ctrl+End with rows hidden near the end",
         [this] {
             grid.setRow(kRows - 4);
             grid.setRow2(kRows - 3);
             grid.setRowHidden(true);
         },
         {press(Qt::Key_End, Qt::ControlModifier)},
         kRows},
        {"Ctrl+End with a frozen column",
         [this] { grid.setFrozenColCount(1); },
         {press(Qt::Key_End, Qt::ControlModifier)},
         kRows},
        {"Ctrl+End, then the grid grows by part of a row",
         [] {},
         {press(Qt::Key_End, Qt::ControlModifier), [this] { setBodyHeight(11.3); }},
         kRows},
    };
    for (const Case& c : cases) {
        // The cases share one grid, so hidden rows, a frozen column or a body of 11.3 rows left by
        // an earlier one are undone first. setUp has to come after this, or its changes would be
        // lost.
        grid.setRow(-1);
        grid.setRowHidden(false);
        grid.setFrozenColCount(0);
        setBodyHeight(10.5);
        grid.setFocus();
        grid.SetActiveCell(1, 1);
        grid.setTopRow(1);
        c.setUp();
        QApplication::processEvents();
        for (const auto& key : c.keys)
            key();
        QApplication::processEvents();
        // With no part row left over, the end of the scroll range could line up with a row edge by
        // itself, and the checks below would prove nothing.
        ASSERT_NE(0, bodyRemainder()) << c.name << ": the body must not be a whole number of rows high";
        EXPECT_EQ(c.activeRow, grid.ActiveRow()) << c.name;
        expectWholeRowsInSight(c.name);
    }
}

}  // namespace
