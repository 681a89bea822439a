// Several row-header columns: their texts, their joined cells and how they paint (a joined block is one
// cell: no line between its rows; its text once, centred over the block).
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <gtest/gtest.h>

#include "grid/SpreadGrid.h"

namespace {

class RowHeaderColumnsTest : public testing::Test {
protected:
    RowHeaderColumnsTest()
    {
        grid.resize(600, 300);
        grid.setMaxCols(2);
        grid.setMaxRows(4);
        grid.setRowHeaderCols(3);
        for (int c = 0; c < 3; ++c)
            grid.setRowHeaderColWidth(c, 8);
        grid.SetRowHeaderText(0, 1, QStringLiteral("위"));
        grid.AddRowHeaderSpan(0, 1, 3, 1);
        grid.SetRowHeaderText(0, 2, QStringLiteral("원가"));
        grid.AddRowHeaderSpan(0, 2, 1, 3);
        grid.SetRowHeaderText(1, 2, QStringLiteral("인건비"));
        grid.AddRowHeaderSpan(1, 2, 1, 2);
        grid.SetRowHeaderText(2, 2, QStringLiteral("현장"));
        grid.SetRowHeaderText(2, 3, QStringLiteral("사무실"));
        grid.SetRowHeaderText(1, 4, QStringLiteral("관리비"));
        grid.AddRowHeaderSpan(1, 4, 2, 1);
        grid.show();
        QApplication::processEvents();
    }
    SpreadGrid grid;
};

TEST_F(RowHeaderColumnsTest, TextsAndJoinedBlocks)
{
    EXPECT_EQ(3, grid.RowHeaderCols());
    EXPECT_EQ(QStringLiteral("원가"), grid.RowHeaderText(0, 2));
    EXPECT_EQ(QStringLiteral("원가"), grid.sheet().text(0, 2));  // column 0 is the grid's row-header column
    EXPECT_EQ(QStringLiteral("사무실"), grid.RowHeaderText(2, 3));
    struct Case {
        int col, row;
        QRect block;
    };
    const Case cases[] = {{2, 1, {0, 1, 3, 1}}, {0, 4, {0, 2, 1, 3}}, {1, 3, {1, 2, 1, 2}},
                          {2, 3, {2, 3, 1, 1}}, {2, 4, {1, 4, 2, 1}}};
    for (const Case& c : cases)
        EXPECT_EQ(c.block, grid.RowHeaderSpanAt(c.col, c.row)) << c.col << "," << c.row;
    // A join over earlier ones replaces them.
    grid.AddRowHeaderSpan(0, 3, 2, 1);
    EXPECT_EQ(QRect(0, 3, 2, 1), grid.RowHeaderSpanAt(1, 3));
    EXPECT_EQ(QRect(0, 2, 1, 1), grid.RowHeaderSpanAt(0, 2));
    EXPECT_EQ(QRect(1, 2, 1, 1), grid.RowHeaderSpanAt(1, 2));
}

TEST_F(RowHeaderColumnsTest, RowHeadersAreAsWideAsTheirColumnsAndJoinedBlocksPaintAsOneCell)
{
    QHeaderView* rows = grid.verticalHeader();
    const int third = rows->width() / 3;
    EXPECT_NEAR(grid.ColWidth(0), 24, 0.05);
    const QImage look = rows->viewport()->grab().toImage();
    // Inside the block of column 0 over rows 2 to 4, the line between rows 2 and 3 is not drawn; in
    // column 2, which is not joined there, it is.
    const int between = rows->sectionViewportPosition(2) - 1;
    const QColor lineColour(160, 170, 180);
    EXPECT_NE(lineColour, look.pixelColor(third / 4, between));
    EXPECT_EQ(lineColour, look.pixelColor(2 * third + third / 2, between));
    // Rows 1 and 2 are different blocks in every column.
    const int first = rows->sectionViewportPosition(1) - 1;
    EXPECT_EQ(lineColour, look.pixelColor(third / 4, first));
}

}  // namespace
