// A styled report grid as a user sees it: two header rows with joined cells, frozen columns, number
// cells with a row total, banded rows. The picture is written as grid_look.png beside the test program.
#include <QDir>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QImage>
#include <gtest/gtest.h>

#include "grid/SpreadGrid.h"
#include "grid/SpreadHeaderView.h"
#include "grid/modSpread60.h"

namespace {

// Builds a report grid with two header rows, frozen columns and a formula column, shows it in a
// window and checks the rendered picture at single pixels. The look is applied first, then
// headers, spans, widths, data and number cells, and only then is the window shown and grabbed. A
// second part narrows the window, scrolls to the right end and checks that the frozen columns are
// still drawn at the left edge. Both pictures are saved beside the program for viewing.
TEST(GridLookTest, StyledGridWithTwoHeaderRows)
{
    QWidget window;
    window.resize(760, 300);
    auto* grid = new SpreadGrid(&window);
    grid->setGeometry(0, 0, 760, 300);
    CommonSpreadDesign(*grid, true, true, true, true, true);
    grid->setColHeaderRows(2);
    grid->setMaxCols(7);
    grid->setFrozenColCount(2);
    grid->SetText(1, -1000, "품    명");
    // The last two numbers are columns and rows: 1, 2 joins both header rows of one column, while
    // 4, 1 below joins four columns above the dates.
    grid->AddCellSpan(1, -1000, 1, 2);
    grid->SetText(2, -1000, "규    격");
    grid->AddCellSpan(2, -1000, 1, 2);
    grid->SetText(3, -1000, "투 입 일 자");
    grid->AddCellSpan(3, -1000, 4, 1);
    const QStringList dates = {"2024-03-02", "2024-03-09", "2024-03-16", "2024-03-23"};
    for (int k = 0; k < 4; ++k)
        grid->SetText(3 + k, -999, dates[k]);
    grid->SetText(7, -1000, "투 입 계");
    grid->AddCellSpan(7, -1000, 1, 2);
    grid->setColWidth(1, 14);
    grid->setColWidth(2, 10);
    for (int c = 3; c <= 6; ++c)
        grid->setColWidth(c, 11);
    grid->setMaxRows(6);
    const QStringList names = {"강관비계", "강관비계", "클램프", "클램프", "안전망", "합판"};
    for (int r = 1; r <= 6; ++r) {
        grid->SetText(1, r, names[r - 1]);
        grid->SetText(2, r, r % 2 ? "48.6mm" : "6m");
        // Row 1 gives 2170, 2481, 2792 and 3103. Row 4, column 5 would be 1503 and becomes -4497,
        // so one negative number is in the picture.
        for (int c = 3; c <= 6; ++c)
            grid->SetText(c, r, QString::number((r * 1237 + c * 311) % 5000 - (r == 4 && c == 5 ? 6000 : 0)));
        // The formula goes to the cell chosen by setCol and setRow, so both have to be set before
        // it in each row.
        grid->setCol(7);
        grid->setRow(r);
        grid->setFormula("SUM(RC3: RC6)");
    }
    for (int c = 3; c <= 7; ++c)
        SetNumberCell(*grid, c, 0);
    grid->setCol(1);
    grid->setColMerge(1);
    grid->SetActiveCell(3, 2);
    window.show();
    grid->Refresh();

    const QImage image = window.grab().toImage();
    ASSERT_FALSE(image.isNull());
    image.save(QDir(QCoreApplication::applicationDirPath()).filePath("grid_look.png"));

    // Header shading in both header rows, banded data rows.
    const SpreadHeaderView* header = grid->columnHeader();
    const QPoint headerOrigin = header->mapTo(&window, QPoint(0, 0));
    // Sections count from 0, so 2 is column 3. The 3 pixels lead inside the cell, away from its
    // border.
    const int x3 = headerOrigin.x() + header->sectionViewportPosition(2) + 3;
    EXPECT_EQ(QColor(204, 226, 244), image.pixelColor(x3, headerOrigin.y() + 3));
    EXPECT_EQ(QColor(204, 226, 244), image.pixelColor(x3, headerOrigin.y() + header->rowHeightPixels() + 3));
    EXPECT_EQ(2 * header->rowHeightPixels(), header->height());
    // The index is zero-based, row before column: (3, 5) is row 4, column 6, one of the shaded
    // even rows.
    const QRect even = grid->visualRect(grid->sheet().index(3, 5));
    const QPoint evenPoint = grid->viewport()->mapTo(&window, even.topLeft() + QPoint(2, 2));
    EXPECT_EQ(QColor(243, 249, 251), image.pixelColor(evenPoint));
    // Narrowed and scrolled to the right end, the first two columns stay in place.
    window.resize(420, 300);
    grid->setGeometry(0, 0, 420, 300);
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    const QImage scrolled = window.grab().toImage();
    scrolled.save(QDir(QCoreApplication::applicationDirPath()).filePath("grid_look_scrolled.png"));
    // Makes sure the grid really moved; otherwise the checks on the frozen columns would prove
    // nothing.
    EXPECT_GT(grid->horizontalScrollBar()->value(), 0);
    // The frozen columns are drawn by a second table view inside the grid, which must be its only
    // one.
    const auto overlays = grid->findChildren<QTableView*>();
    ASSERT_EQ(1, overlays.size());
    const QTableView* frozen = overlays.first();
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_EQ(grid->viewport()->geometry().left(), frozen->geometry().left());
    EXPECT_EQ(grid->columnWidth(0) + grid->columnWidth(1), frozen->width());
    EXPECT_EQ(0, frozen->columnViewportPosition(0));
    EXPECT_EQ("10,546", grid->sheet().index(0, 6).data().toString());  // 2,170 + 2,481 + 2,792 + 3,103
}

}  // namespace
