// The row headers print as the grid shows them: several row-header columns side by side in their width
// proportions, joined blocks once with their first cell's text (again on the next page when a block runs
// over a page end), the corner over all of them; and a joined body cell anchored in a hidden column
// prints the anchor's text over the visible columns it covers; a hidden row-header column prints
// nothing, and joined cells within a run of a merging column give way to the run, as on the screen.
#include <gtest/gtest.h>

#include "PrintTestSupport.h"
#include "grid/print/SpreadPageLayout.h"
#include "grid/print/SpreadPrintJob.h"
#include "grid/print/SpreadPrintProps.h"
#include "grid/print/modSpreadPrint.h"

namespace {

class RowHeaderPrintTest : public testing::Test, public GridPrintFixture {
protected:
    PrintedPdf print()
    {
        printToNewPdf();
        EXPECT_TRUE(SpreadPrintJob::StartPrint(grid, SpreadPrint::printer()));
        return printed();
    }
    static const PrintedPdf::Word* word(const std::vector<PrintedPdf::Word>& words, const QString& text)
    {
        const auto found = std::find_if(words.begin(), words.end(), [&](const auto& w) { return w.text == text; });
        return found == words.end() ? nullptr : &*found;
    }
    SpreadGrid grid;
};

TEST_F(RowHeaderPrintTest, SeveralRowHeaderColumnsWithJoinsPrintAsOnScreen)
{
    fill(grid, 6, 2);
    grid.setColHeaderRows(2);
    grid.setRowHeaderCols(3);
    grid.setRowHeaderColWidth(0, 6);
    grid.setRowHeaderColWidth(1, 8);
    grid.setRowHeaderColWidth(2, 8);
    grid.SetText(0, 0, QStringLiteral("모서리"));
    for (int r = 1; r <= 6; ++r) {
        grid.SetRowHeaderText(0, r, QStringLiteral("왼%1").arg(r));
        grid.SetRowHeaderText(1, r, QStringLiteral("중%1").arg(r));
        grid.SetRowHeaderText(2, r, QStringLiteral("오%1").arg(r));
    }
    grid.AddRowHeaderSpan(0, 1, 1, 2);  // 왼1 over rows 1 and 2
    grid.AddRowHeaderSpan(1, 3, 2, 2);  // 중3 over columns 1-2, rows 3 and 4
    const PrintedPdf pdf = print();
    ASSERT_EQ(1, pdf.pageCount());
    const QString text = pdf.pageText(1);
    const std::vector<PrintedPdf::Word> words = pdf.words(1);

    // Joined cells show their first cell's text once; the cells they cover show nothing of their own.
    EXPECT_EQ(1, text.count(QStringLiteral("왼1")));
    EXPECT_FALSE(text.contains(QStringLiteral("왼2")));
    EXPECT_EQ(1, text.count(QStringLiteral("중3")));
    for (const char* covered : {"오3", "중4", "오4"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(covered))) << covered;
    EXPECT_EQ(1, text.count(QStringLiteral("모서리")));

    // Side by side, left to right, before the first data column.
    const PrintedPdf::Word* left = word(words, QStringLiteral("왼5"));
    const PrintedPdf::Word* middle = word(words, QStringLiteral("중5"));
    const PrintedPdf::Word* right = word(words, QStringLiteral("오5"));
    const PrintedPdf::Word* data = word(words, QStringLiteral("r5c1"));
    ASSERT_TRUE(left && middle && right && data);
    EXPECT_LT(left->right, middle->left);
    EXPECT_LT(middle->right, right->left);
    EXPECT_LT(right->right, data->left);
    // The joined block across two columns is centred over both: right of the middle column's own cells.
    const PrintedPdf::Word* wide = word(words, QStringLiteral("중3"));
    ASSERT_TRUE(wide);
    EXPECT_GT(wide->left + wide->right, middle->left + middle->right);
    // The block over rows 1 and 2 stands between their rows.
    const PrintedPdf::Word* tall = word(words, QStringLiteral("왼1"));
    const PrintedPdf::Word* row1 = word(words, QStringLiteral("r1c1"));
    const PrintedPdf::Word* row2 = word(words, QStringLiteral("r2c1"));
    ASSERT_TRUE(tall && row1 && row2);
    EXPECT_GT(tall->top, row1->top);
    EXPECT_LT(tall->top, row2->top);
}

TEST_F(RowHeaderPrintTest, AJoinOverAPageEndShowsItsTextOnBothPages)
{
    fill(grid, 80, 2);
    grid.setRowHeaderCols(2);
    grid.setRowHeaderColWidth(0, 4);
    grid.setRowHeaderColWidth(1, 8);
    const int perPage = SpreadPageLayout::build(grid, SpreadPrintProps::of(grid)).rowPageStart[1];
    ASSERT_LT(perPage, 79);
    grid.SetRowHeaderText(1, perPage - 1, QStringLiteral("이어짐"));
    grid.AddRowHeaderSpan(1, perPage - 1, 1, 4);
    const PrintedPdf pdf = print();
    ASSERT_GE(pdf.pageCount(), 2);
    EXPECT_EQ(1, pdf.pageText(1).count(QStringLiteral("이어짐")));
    EXPECT_EQ(1, pdf.pageText(2).count(QStringLiteral("이어짐")));
}

TEST_F(RowHeaderPrintTest, AHiddenRowHeaderColumnLeavesTheRowNumbersAndTheCornerOff)
{
    fill(grid, 12, 2);
    grid.SetText(0, 0, QStringLiteral("모서리"));
    grid.setCol(0);
    grid.setColHidden(true);
    const QString text = print().pageText(1);
    EXPECT_FALSE(text.contains(QStringLiteral("모서리")));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("r12c1"))) {
            EXPECT_TRUE(line.trimmed().startsWith(QStringLiteral("r12c1"))) << line.toStdString();
        }
    }
    grid.setColHidden(false);
    EXPECT_TRUE(print().pageText(1).contains(QStringLiteral("모서리")));
}

TEST_F(RowHeaderPrintTest, JoinedCellsWithinARunOfAMergingColumnPrintTheRunOnce)
{
    fill(grid, 6, 2);
    for (int r = 1; r <= 4; ++r)
        grid.SetText(1, r, QStringLiteral("같은이름"));
    grid.AddCellSpan(1, 1, 1, 2);
    grid.AddCellSpan(1, 3, 1, 2);
    grid.AddCellSpan(2, 5, 1, 2);  // elsewhere a join stays a join
    grid.setCol(1);
    grid.setColMerge(1);
    const QString text = print().pageText(1);
    EXPECT_EQ(1, text.count(QStringLiteral("같은이름")));
    EXPECT_TRUE(text.contains(QStringLiteral("r5c2")));
    EXPECT_FALSE(text.contains(QStringLiteral("r6c2")));
}

TEST_F(RowHeaderPrintTest, AJoinFromAHiddenColumnPrintsItsText)
{
    fill(grid, 4, 4);
    grid.SetText(1, 2, QStringLiteral("회색줄"));
    grid.AddCellSpan(1, 2, 4, 1);
    grid.setCol(1);
    grid.setColHidden(true);
    const QString text = print().pageText(1);
    EXPECT_EQ(1, text.count(QStringLiteral("회색줄")));
    EXPECT_FALSE(text.contains(QStringLiteral("r2c3")));
    EXPECT_TRUE(text.contains(QStringLiteral("r3c3")));
}

}  // namespace
