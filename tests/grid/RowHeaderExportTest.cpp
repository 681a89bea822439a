// The Excel export of row headers with a layout of their own (several row-header columns, joined
// row-header cells, the corner over them) and of a joined cell anchored in a hidden column, read back
// from the workbook; a plain numbered row header is still left out, and the grid is put back.
#include <gtest/gtest.h>
#include <functional>

#include "support/XlsxReadBack.h"
#include "core/Clock.h"
#include "grid/SpreadGrid.h"
#include "grid/export/modExcel_sp.h"
#include "support/ScriptedMessageService.h"
#include "support/TestProgramFolder.h"

namespace {

// Writes small grids out through the Excel export and checks the workbook read back from the file,
// cell by cell and, in places, by its merged ranges. The constructor builds a grid of 4 rows by 2
// columns under two header rows; each test then adds row-header texts, joins or a hidden column
// and calls exported(). With two header rows, grid row r is expected on sheet row r + 2, and
// exported row-header columns push the grid's own columns to the right. Some tests also look at
// the grid afterwards, since the export must leave it as it found it.
class RowHeaderExportTest : public testing::Test {
protected:
    RowHeaderExportTest()
    {
        Clock::setNow(QDateTime(QDate(2024, 6, 30), QTime(9, 0, 0)));
        // The stub reports success without opening anything, so a test run starts no spreadsheet
        // program.
        ExcelExport::setFileOpener([](const QString&) { return DesktopOpener::Outcome::Opened; });
        grid.setMaxCols(2);
        grid.setColHeaderRows(2);
        grid.SetText(1, Spread::kHeader, QStringLiteral("금액"));
        grid.SetText(1, Spread::kHeader + 1, QStringLiteral("당월"));
        grid.setMaxRows(4);
        // Each text names its own position, so a cell exported to the wrong place shows where it
        // came from: r4c2 can only be row 4, column 2.
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 2; ++c)
                grid.SetText(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
    }
    // The opener is set through a static call and would outlive the fixture, so the stub is taken
    // out again here.
    ~RowHeaderExportTest() override { ExcelExport::setFileOpener({}); }

    // The windows' export without the question; the workbook read back.
    XlsxBook exported()
    {
        const QString file = ExportToExcelFile(grid, "Sheet1", true, true, false, false, true);
        EXPECT_FALSE(file.isEmpty());
        // A failed read gives a default book instead of dereferencing an empty optional, so the
        // test goes on to report its own mismatches.
        return XlsxBook::read(file).value_or(XlsxBook());
    }

    // Members are built in this order and destroyed in reverse, so the folder and the message
    // service exist for the grid's whole life.
    TestProgramFolder folder;
    ScriptedMessageService messages;
    SpreadGrid grid;
};

TEST_F(RowHeaderExportTest, SeveralRowHeaderColumnsWithJoinsAndTheCornerComeFirst)
{
    grid.setRowHeaderCols(3);
    grid.SetText(0, 0, QStringLiteral("구분"));
    grid.SetRowHeaderText(0, 1, QStringLiteral("매출"));
    // The arguments are column, row, columns wide, rows tall: this block is one column by two rows
    // (A3:A4 in the sheet), while the one at (1, 3) is two columns by one row (B5:C5).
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
    // A2 and B1 lie under the corner, which spans both header rows and the three row-header
    // columns, so only A1 may hold its text.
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
    // Row 3 exports to sheet row 5. If the grid were left shifted down by its two header rows, 합계
    // would turn up here.
    EXPECT_TRUE(grid.RowHeaderText(1, 5).isEmpty());
    // Asked from a covered cell, the span lookup returns the whole block as column, row, width,
    // height: (0, 2) gives the block that starts at row 1.
    EXPECT_EQ(QRect(0, 1, 1, 2), grid.RowHeaderSpanAt(0, 2));
    EXPECT_EQ(QRect(1, 3, 2, 1), grid.RowHeaderSpanAt(2, 3));
    EXPECT_EQ(QStringLiteral("구분"), grid.sheet().text(0, 0));
}

// The grid keeps its single row-header column here, so the body starts at B; the joined captions
// alone are enough to have that column exported.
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
    // Columns count from 1, so 2 means that the sheet ends at B and no row-header column was
    // added.
    EXPECT_EQ(2, book.lastCol);
}

TEST_F(RowHeaderExportTest, RowCaptionsOfTheirOwnComeFirstAndTheHeadersJoinsAreMerged)
{
    grid.SetText(0, 0, QStringLiteral("구분"));
    // Only rows 1 and 2 get a caption. Once the row header is exported, row 3 is expected to show
    // its number, hence "3" in A5.
    grid.SetText(0, 1, QStringLiteral("사용료"));
    grid.SetText(0, 2, QStringLiteral("운영비"));
    grid.AddCellSpan(1, Spread::kHeader, 2, 1);
    const XlsxBook book = exported();
    QStringList merged = book.merged;
    // Sorted so that the comparison doesn't depend on the order in which the workbook lists its
    // ranges.
    merged.sort();
    EXPECT_EQ((QStringList{"A1:A2", "B1:C1"}), merged);
    const struct {
        const char* ref;
        const char* text;
    } cells[] = {{"A1", "구분"}, {"B1", "금액"}, {"B2", "당월"}, {"A3", "사용료"}, {"A4", "운영비"}, {"A5", "3"}, {"B3", "r1c1"}};
    for (const auto& c : cells)
        EXPECT_EQ(QString::fromUtf8(c.text), book.cell(c.ref).text) << c.ref;
    EXPECT_TRUE(book.cell("A3").bold);
    // The grid is as it was: its header joined, its rows without joins.
    EXPECT_EQ(4, grid.MaxRows());
    EXPECT_EQ(QStringLiteral("사용료"), grid.sheet().text(0, 1));
    // The one join left is the header's own; the corner's A1:A2 belongs to the workbook and must
    // not stay behind in the grid.
    EXPECT_EQ(1u, grid.sheet().spans().size());
}

TEST_F(RowHeaderExportTest, AJoinFromAHiddenColumnShowsItsTextInTheFirstShownColumn)
{
    grid.setMaxCols(3);
    grid.SetText(1, 2, QStringLiteral("회색줄"));
    // With column 2 emptied, the text found in A4 can only have come from the hidden anchor in
    // column 1.
    grid.SetText(2, 2, QString());
    grid.AddCellSpan(1, 2, 3, 1);
    // setCol picks the column that setColHidden then acts on. With column 1 hidden, column 2
    // becomes A, which is why A3 reads r1c2.
    grid.setCol(1);
    grid.setColHidden(true);
    const XlsxBook book = exported();
    EXPECT_EQ(QStringLiteral("회색줄"), book.cell("A4").text);
    EXPECT_EQ(QStringLiteral("r1c2"), book.cell("A3").text);
    EXPECT_FALSE(book.has("B4"));
}

TEST_F(RowHeaderExportTest, JoinedBlocksAreMergedRangesHoldingTheirTextInTheFirstCell)
{
    // Each case on the 4 x 2 grid of the fixture; its sheet starts with the two header rows.
    struct Case {
        const char* name;
        std::function<void(SpreadGrid&)> join;
        // The complete list of expected ranges, written in sorted order because only the list read
        // back is sorted before comparing.
        QStringList merged;
        std::vector<std::pair<const char*, const char*>> texts;  // reference, text ("" : no cell)
    };
    // Fills the first rows of column 2 with one text and turns on merging for that column. With 3
    // rows the run is B3:B5 and r4c2 ends it; with 4 it reaches B6.
    const auto equalNames = [](SpreadGrid& g, int rows) {
        for (int r = 1; r <= rows; ++r)
            g.SetText(2, r, QStringLiteral("같음"));
        g.setCol(2);
        g.setColMerge(1);
    };
    const Case cases[] = {
        {"row-header cells over two rows, with the corner over the header rows",
         [](SpreadGrid& g) {
             g.SetRowHeaderText(0, 1, QStringLiteral("1"));
             g.AddRowHeaderSpan(0, 1, 1, 2);
         },
         {"A1:A2", "A3:A4"},
         {{"A3", "1"}, {"A4", ""}, {"B3", "r1c1"}, {"B4", "r2c1"}}},
        {"body cells over two rows: the covered cell's own text is left out",
         [](SpreadGrid& g) { g.AddCellSpan(1, 1, 1, 2); },
         {"A3:A4"},
         {{"A3", "r1c1"}, {"A4", ""}, {"B4", "r2c2"}}},
        {"body cells over a row from a hidden column",
         [](SpreadGrid& g) {
             g.setMaxCols(3);
             // Unlike the separate hidden-column test, column 2 keeps its own r2c2 here, so the
             // anchor's text must win over it in A4.
             g.SetText(1, 2, QStringLiteral("회색줄"));
             g.AddCellSpan(1, 2, 3, 1);
             g.setCol(1);
             g.setColHidden(true);
         },
         {"A4:B4"},
         {{"A4", "회색줄"}, {"B4", ""}, {"A3", "r1c2"}}},
        {"a run of equal texts in a merging column",
         [&](SpreadGrid& g) { equalNames(g, 3); },
         {"B3:B5"},
         {{"B3", "같음"}, {"B4", ""}, {"B5", ""}, {"B6", "r4c2"}}},
        {"joined cells within a run give way to the run, as on the screen",
         [&](SpreadGrid& g) {
             equalNames(g, 4);
             // Two joins of two rows each, B3:B4 and B5:B6 in the sheet, lie inside the run of
             // four; the single range B3:B6 must replace both.
             g.AddCellSpan(2, 1, 1, 2);
             g.AddCellSpan(2, 3, 1, 2);
         },
         {"B3:B6"},
         {{"B3", "같음"}, {"B5", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one grid, so whatever an earlier case may have set is undone first:
        // joins, the hidden column, merging, the third column and the texts.
        grid.ClearRowHeaderSpans();
        grid.sheet().clearSpans();
        grid.setCol(1);
        grid.setColHidden(false);
        grid.setCol(2);
        grid.setColMerge(0);
        grid.setMaxCols(2);
        for (int r = 1; r <= 4; ++r) {
            // A caption left from the first case would bring the row-header column back into the
            // sheet and move the later cases' cells one letter to the right.
            grid.SetRowHeaderText(0, r, QString());
            for (int col = 1; col <= 2; ++col)
                grid.SetText(col, r, QStringLiteral("r%1c%2").arg(r).arg(col));
        }
        c.join(grid);
        const XlsxBook book = exported();
        QStringList merged = book.merged;
        merged.sort();
        EXPECT_EQ(c.merged, merged);
        for (const auto& [ref, text] : c.texts) {
            if (*text)
                EXPECT_EQ(QString::fromUtf8(text), book.cell(QString::fromLatin1(ref)).text) << ref;
            else
                EXPECT_FALSE(book.has(QString::fromLatin1(ref)))
                    << ref << " holds " << book.cell(QString::fromLatin1(ref)).text.toStdString();
        }
    }
}

}  // namespace
