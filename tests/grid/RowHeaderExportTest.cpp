// The Excel export of row headers with a layout of their own (several row-header columns, joined
// row-header cells, the corner over them) and of a joined cell anchored in a hidden column, read back
// from the workbook; a plain numbered row header is still left out, and the grid is put back.
#include <gtest/gtest.h>

#include "XlsxReadBack.h"
#include "core/Clock.h"
#include "grid/SpreadGrid.h"
#include "grid/export/modExcel_sp.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

class RowHeaderExportTest : public testing::Test {
protected:
    RowHeaderExportTest()
    {
        Clock::setNow(QDateTime(QDate(2024, 6, 30), QTime(9, 0, 0)));
        ExcelExport::setFileOpener([](const QString&) { return true; });
        grid.setMaxCols(2);
        grid.setColHeaderRows(2);
        grid.SetText(1, Spread::kHeader, QStringLiteral("금액"));
        grid.SetText(1, Spread::kHeader + 1, QStringLiteral("당월"));
        grid.setMaxRows(4);
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 2; ++c)
                grid.SetText(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
    }
    ~RowHeaderExportTest() override { ExcelExport::setFileOpener({}); }

    // The windows' export without the question; the workbook read back.
    XlsxBook exported()
    {
        const QString file = ExportToExcelFile(grid, "Sheet1", true, true, false, false, true);
        EXPECT_FALSE(file.isEmpty());
        return XlsxBook::read(file).value_or(XlsxBook());
    }

    TestProgramFolder folder;
    ScriptedMessageService messages;
    SpreadGrid grid;
};

TEST_F(RowHeaderExportTest, SeveralRowHeaderColumnsWithJoinsAndTheCornerComeFirst)
{
    grid.setRowHeaderCols(3);
    grid.SetText(0, 0, QStringLiteral("구분"));
    grid.SetRowHeaderText(0, 1, QStringLiteral("매출"));
    grid.AddRowHeaderSpan(0, 1, 1, 2);
    grid.SetRowHeaderText(1, 1, QStringLiteral("장비"));
    grid.SetRowHeaderText(1, 2, QStringLiteral("자재"));
    grid.SetRowHeaderText(2, 1, QStringLiteral("가"));
    grid.SetRowHeaderText(2, 2, QStringLiteral("나"));
    grid.SetRowHeaderText(1, 3, QStringLiteral("합계"));
    grid.AddRowHeaderSpan(1, 3, 2, 1);

    const XlsxBook book = exported();
    // Two header rows, then the data rows; three row-header columns, then the grid's two.
    EXPECT_EQ(QStringLiteral("구분"), book.cell("A1").text);
    EXPECT_FALSE(book.has("A2"));
    EXPECT_FALSE(book.has("B1"));
    EXPECT_EQ(QStringLiteral("금액"), book.cell("D1").text);
    EXPECT_EQ(QStringLiteral("당월"), book.cell("D2").text);
    const struct {
        const char* ref;
        const char* text;
    } cells[] = {{"A3", "매출"}, {"B3", "장비"}, {"C3", "가"},   {"B4", "자재"},
                 {"C4", "나"},   {"B5", "합계"}, {"D3", "r1c1"}, {"E6", "r4c2"}};
    for (const auto& c : cells)
        EXPECT_EQ(QString::fromUtf8(c.text), book.cell(c.ref).text) << c.ref;
    // Cells a join covers hold nothing of their own.
    EXPECT_FALSE(book.has("A4"));
    EXPECT_FALSE(book.has("C5"));
    EXPECT_TRUE(book.cell("B3").bold);

    // The grid is as it was: the row-header texts and joins back on their rows.
    EXPECT_EQ(4, grid.MaxRows());
    EXPECT_EQ(QStringLiteral("장비"), grid.RowHeaderText(1, 1));
    EXPECT_EQ(QStringLiteral("합계"), grid.RowHeaderText(1, 3));
    EXPECT_TRUE(grid.RowHeaderText(1, 5).isEmpty());
    EXPECT_EQ(QRect(0, 1, 1, 2), grid.RowHeaderSpanAt(0, 2));
    EXPECT_EQ(QRect(1, 3, 2, 1), grid.RowHeaderSpanAt(2, 3));
    EXPECT_EQ(QStringLiteral("구분"), grid.sheet().text(0, 0));
}

TEST_F(RowHeaderExportTest, RowHeaderCellsJoinedAcrossTwoRowsComeFirst)
{
    grid.SetRowHeaderText(0, 1, QStringLiteral("1"));
    grid.AddRowHeaderSpan(0, 1, 1, 2);
    grid.SetRowHeaderText(0, 3, QStringLiteral("2"));
    grid.AddRowHeaderSpan(0, 3, 1, 2);
    const XlsxBook book = exported();
    EXPECT_EQ(QStringLiteral("1"), book.cell("A3").text);
    EXPECT_FALSE(book.has("A4"));
    EXPECT_EQ(QStringLiteral("2"), book.cell("A5").text);
    EXPECT_EQ(QStringLiteral("r1c1"), book.cell("B3").text);
}

TEST_F(RowHeaderExportTest, APlainNumberedRowHeaderIsLeftOut)
{
    const XlsxBook book = exported();
    EXPECT_EQ(QStringLiteral("금액"), book.cell("A1").text);
    EXPECT_EQ(QStringLiteral("r1c1"), book.cell("A3").text);
    EXPECT_EQ(2, book.lastCol);
}

TEST_F(RowHeaderExportTest, AJoinFromAHiddenColumnShowsItsTextInTheFirstShownColumn)
{
    grid.setMaxCols(3);
    grid.SetText(1, 2, QStringLiteral("회색줄"));
    grid.SetText(2, 2, QString());
    grid.AddCellSpan(1, 2, 3, 1);
    grid.setCol(1);
    grid.setColHidden(true);
    const XlsxBook book = exported();
    EXPECT_EQ(QStringLiteral("회색줄"), book.cell("A4").text);
    EXPECT_EQ(QStringLiteral("r1c2"), book.cell("A3").text);
    EXPECT_FALSE(book.has("B4"));
}

}  // namespace
