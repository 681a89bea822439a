// Frozen columns: the left columns stay in place while the others scroll beside them, and they answer the
// mouse, the keyboard and column drags as the rest of the grid does.
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "grid/SpreadGrid.h"
#include "ui/Twips.h"

namespace {

// Twelve columns of uneven widths, the first two frozen, in a grid narrower than its columns.
class FrozenColumnsTest : public testing::Test {
protected:
    FrozenColumnsTest()
    {
        grid.setMaxCols(12);
        grid.setMaxRows(6);
        const double widths[] = {10, 7, 9, 13, 6, 11, 8, 12, 7, 10, 9, 14};
        for (int c = 1; c <= 12; ++c) {
            grid.setColWidth(c, widths[c - 1]);
            grid.SetText(c, 0, QStringLiteral("H%1").arg(c));
            for (int r = 1; r <= 6; ++r)
                grid.SetText(c, r, QStringLiteral("%1").arg(r * 100 + c));
        }
        grid.setFrozenColCount(2);
        grid.resize(360, 220);
        grid.show();
        QApplication::processEvents();
    }
    QTableView* frozen() const { return grid.findChild<QTableView*>(); }
    int frozenWidth() const { return grid.columnWidth(0) + grid.columnWidth(1); }
    QScrollBar* hbar() const { return grid.horizontalScrollBar(); }
    // The first column shown beside the frozen part must begin exactly at its edge: no sliver of a column
    // that is mostly scrolled away under the frozen columns.
    void expectWholeColumnBesideFrozen() const
    {
        const int beside = grid.columnAt(frozenWidth());
        ASSERT_GE(beside, 2);
        EXPECT_EQ(frozenWidth(), grid.columnViewportPosition(beside)) << "column " << beside + 1;
    }
    // The active cell is shown whole, right of the frozen columns.
    void expectActiveCellBesideFrozen() const
    {
        const QRect cell = grid.visualRect(grid.currentIndex());
        EXPECT_GE(cell.left(), frozenWidth()) << "column " << grid.ActiveCol();
        EXPECT_LE(cell.right(), grid.viewport()->width()) << "column " << grid.ActiveCol();
    }
    void savePicture(const char* name)
    {
        grid.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name)));
    }

    SpreadGrid grid;
};

TEST_F(FrozenColumnsTest, ClicksOnTheFrozenColumnsRaiseTheGridEvents)
{
    grid.SetActiveCell(12, 1);  // scrolled right, as a long list is when the user reaches back to its left columns
    const int scrolled = hbar()->value();
    ASSERT_GT(scrolled, 0);
    QSignalSpy clicks(&grid, &SpreadGrid::Click);
    QSignalSpy doubleClicks(&grid, &SpreadGrid::DblClick);
    QSignalSpy presses(&grid, &SpreadGrid::MouseDown);
    QWidget* area = frozen()->viewport();
    const QPoint cell = frozen()->visualRect(grid.sheet().index(2, 1)).center();  // row 3, column 2

    QTest::mouseClick(area, Qt::LeftButton, {}, cell);
    ASSERT_EQ(1, clicks.count());
    EXPECT_EQ((QList<QVariant>{2, 3}), clicks.at(0));
    EXPECT_EQ(3, grid.ActiveRow());
    EXPECT_EQ(2, grid.ActiveCol());
    EXPECT_TRUE(grid.hasFocus());
    EXPECT_EQ(scrolled, hbar()->value());  // the scrolled columns stay where the user put them
    ASSERT_EQ(1, presses.count());
    const QPoint inGrid = area->mapTo(&grid, cell);
    EXPECT_EQ((QList<QVariant>{1, 0, Twips::fromPixelsX(inGrid.x()), Twips::fromPixelsY(inGrid.y())}), presses.at(0));

    QTest::mouseDClick(area, Qt::LeftButton, {}, cell);
    ASSERT_EQ(1, doubleClicks.count());
    EXPECT_EQ((QList<QVariant>{2, 3}), doubleClicks.at(0));

    presses.clear();
    QTest::mousePress(area, Qt::RightButton, Qt::ControlModifier, cell);
    QTest::mouseRelease(area, Qt::RightButton, Qt::ControlModifier, cell);
    ASSERT_EQ(1, presses.count());
    EXPECT_EQ(2, presses.at(0).at(0).toInt());
    EXPECT_EQ(2, presses.at(0).at(1).toInt());
}

struct MoveCase {
    const char* name;
    int fromCol;
    int fromRow;
    Qt::Key key;  // Qt::Key_unknown: the program moves the active cell (as a find match does)
    int toCol;
    int toRow;
};

TEST_F(FrozenColumnsTest, TheActiveCellIsNeverHiddenUnderTheFrozenColumns)
{
    const MoveCase cases[] = {
        {"Right from the last frozen column", 2, 2, Qt::Key_Right, 3, 2},
        {"Tab from the last frozen column", 2, 4, Qt::Key_Tab, 3, 4},
        {"Left from a scrolled column", 5, 3, Qt::Key_Left, 4, 3},
        {"a find match under the frozen columns", 0, 0, Qt::Key_unknown, 4, 5},
        {"a find match right of the shown columns", 0, 0, Qt::Key_unknown, 11, 2},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        grid.SetActiveCell(12, 1);
        ASSERT_GT(hbar()->value(), 0);
        if (c.key == Qt::Key_unknown) {
            grid.SetActiveCell(c.toCol, c.toRow);
            grid.setTopRow(c.toRow);  // the find dialog also brings the match's row to the top
        } else {
            grid.SetActiveCell(c.fromCol, c.fromRow);
            grid.setFocus();
            QTest::keyClick(&grid, c.key);
        }
        EXPECT_EQ(c.toCol, grid.ActiveCol());
        EXPECT_EQ(c.toRow, grid.ActiveRow());
        expectActiveCellBesideFrozen();
        expectWholeColumnBesideFrozen();
    }
}

TEST_F(FrozenColumnsTest, DraggingAFrozenColumnEdgeWidensTheColumnOfTheGrid)
{
    QSignalSpy spy(&grid, &SpreadGrid::ColWidthChanged);
    auto* header = frozen()->horizontalHeader();
    const int before = grid.columnWidth(0);
    const double storedBefore = grid.ColWidth(1);
    const int edge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    for (int dx = 5; dx <= 30; dx += 5)
        QTest::mouseMove(header->viewport(), QPoint(edge + dx, y));
    EXPECT_EQ(0, spy.count());
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 30, y));
    QApplication::processEvents();

    ASSERT_EQ(1, spy.count());
    EXPECT_EQ((QList<QVariant>{1, 1}), spy.at(0));
    EXPECT_EQ(before + 30, grid.columnWidth(0));
    EXPECT_GT(grid.ColWidth(1), storedBefore);
    EXPECT_EQ(grid.columnWidth(0), frozen()->columnWidth(0));
    // The second frozen column is still whole in the frozen part, and the scrolled part starts beside it.
    EXPECT_EQ(frozenWidth(), frozen()->width());
    EXPECT_EQ(frozenWidth(), frozen()->columnViewportPosition(1) + frozen()->columnWidth(1));
    hbar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    expectWholeColumnBesideFrozen();
    savePicture("grid_frozen_widened.png");
}

TEST_F(FrozenColumnsTest, ScrollingShowsWholeColumnsBesideTheFrozenPart)
{
    const auto beside = [this] { return grid.columnAt(frozenWidth()); };
    const auto cutAtRight = [this] { return grid.columnAt(grid.viewport()->width() - 1); };
    struct Step {
        const char* name;
        std::function<void(QScrollBar*)> act;
        std::function<int()> expectBeside;  // read before the step: the column to show beside the frozen part
    };
    const Step steps[] = {
        {"one step right", [](QScrollBar* s) { s->triggerAction(QAbstractSlider::SliderSingleStepAdd); },
         [&] { return beside() + 1; }},
        {"another step right", [](QScrollBar* s) { s->triggerAction(QAbstractSlider::SliderSingleStepAdd); },
         [&] { return beside() + 1; }},
        {"a page right", [](QScrollBar* s) { s->triggerAction(QAbstractSlider::SliderPageStepAdd); }, cutAtRight},
        {"one step left", [](QScrollBar* s) { s->triggerAction(QAbstractSlider::SliderSingleStepSub); },
         [&] { return beside() - 1; }},
        {"dragged into the middle of a column", [](QScrollBar* s) { s->setValue(s->value() + 3); }, [&] { return beside() + 1; }},
        {"to the right end", [](QScrollBar* s) { s->triggerAction(QAbstractSlider::SliderToMaximum); }, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int expected = step.expectBeside ? step.expectBeside() : -1;
        step.act(hbar());
        expectWholeColumnBesideFrozen();
        if (expected >= 0) {
            EXPECT_EQ(expected, beside());
        }
    }
    // At the right end the last column is shown whole.
    EXPECT_LE(grid.columnViewportPosition(11) + grid.columnWidth(11), grid.viewport()->width());
    savePicture("grid_frozen_scrolled.png");
    hbar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(0, hbar()->value());
    EXPECT_EQ(2, beside());
}

TEST_F(FrozenColumnsTest, HidingTheRowNumbersKeepsTheScrolledColumns)
{
    // Hiding the row headers widens the room beside the frozen part; a scrolled grid keeps its place, as
    // far as the wider room lets it.
    for (int step = 0; step < 12; ++step) {
        SCOPED_TRACE(step);
        hbar()->triggerAction(QAbstractSlider::SliderToMinimum);
        for (int i = 0; i < step; ++i)
            hbar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        const int before = hbar()->value();
        grid.setCol(0);
        grid.setColHidden(true);
        QApplication::processEvents();
        EXPECT_EQ(std::min(before, hbar()->maximum()), hbar()->value());
        expectWholeColumnBesideFrozen();
        EXPECT_EQ(grid.viewport()->geometry().left(), frozen()->geometry().left());
        grid.setColHidden(false);
        QApplication::processEvents();
        EXPECT_EQ(std::min(before, hbar()->maximum()), hbar()->value());
        EXPECT_EQ(grid.viewport()->geometry().left(), frozen()->geometry().left());
    }
}

}  // namespace
