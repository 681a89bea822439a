// The grid's own operations: addressing, values, number cells, rows, search, spans, merges, formulas.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "grid/SpreadGrid.h"
#include "grid/SpreadRowSource.h"
#include "support/QtWarnings.h"
#include "support/Readiness.h"
#include "support/TypeAhead.h"
#include "support/UserInput.h"
#include "ui/SpreadCellAccess.h"

namespace {

class SpreadGridTest : public testing::Test {
protected:
    SpreadGridTest()
    {
        grid.setMaxCols(4);
        grid.setMaxRows(5);
    }
    // Writes "r<row>c<col>" into every data cell.
    void fillNamed()
    {
        for (int r = 1; r <= grid.MaxRows(); ++r)
            for (int c = 1; c <= grid.MaxCols(); ++c)
                grid.SetText(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
    }
    QString cell(int c, int r) const { return SpreadGetText(&grid, c, r); }

    SpreadGrid grid;
    QAbstractItemModelTester tester{&grid.sheet(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(SpreadGridTest, HeaderRowsRowHeaderColumnAndDataCellsAreSeparateCells)
{
    grid.setColHeaderRows(3);
    grid.SetText(2, -1000, "top");
    grid.SetText(2, -999, "middle");
    grid.SetText(2, -998, "bottom");
    grid.SetText(0, 3, "row three");
    grid.SetText(2, 1, "data");

    EXPECT_EQ("top", cell(2, 0));  // row 0 is the first header row
    EXPECT_EQ("top", cell(2, -1000));
    EXPECT_EQ("middle", cell(2, -999));
    EXPECT_EQ("bottom", cell(2, -998));
    EXPECT_EQ("row three", cell(-1000, 3));  // column -1000 is the row-header column
    EXPECT_EQ("row three", cell(0, 3));
    EXPECT_EQ("data", cell(2, 1));
    EXPECT_EQ("top", grid.sheet().headerData(1, Qt::Horizontal).toString());
}

TEST_F(SpreadGridTest, GetTextReportsFalseOutsideTheGridAndForEmptyCells)
{
    grid.SetText(1, 1, "x");
    QString v = "stale";
    EXPECT_TRUE(grid.GetText(1, 1, v));
    EXPECT_EQ("x", v);
    EXPECT_FALSE(grid.GetText(1, 2, v));
    EXPECT_FALSE(grid.GetText(5, 1, v));
    EXPECT_FALSE(grid.GetText(1, 6, v));
    EXPECT_FALSE(grid.GetText(1, -999, v));  // only one header row exists
    EXPECT_EQ("", v);
}

TEST_F(SpreadGridTest, ActiveCellIsReadWithMinusTwo)
{
    fillNamed();
    grid.SetActiveCell(3, 4);
    EXPECT_EQ(4, grid.ActiveRow());
    EXPECT_EQ(3, grid.ActiveCol());
    EXPECT_EQ("r4c3", SpreadGetText(&grid, -2, -2));
    EXPECT_EQ("r4c1", SpreadGetText(&grid, 1, -2));
}

TEST_F(SpreadGridTest, BlockPropertiesActOnColRowToCol2Row2)
{
    grid.setCol(2);
    grid.setRow(2);
    grid.setCol2(3);
    grid.setRow2(4);
    grid.setText("b");
    grid.setBackColor(255);
    // Setting Col and Row again narrows the block to one cell.
    grid.setCol(1);
    grid.setRow(1);
    grid.setText("a");

    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 4; ++c) {
            const bool inBlock = c >= 2 && c <= 3 && r >= 2 && r <= 4;
            const QString expected = inBlock ? "b" : (c == 1 && r == 1 ? "a" : "");
            EXPECT_EQ(expected, cell(c, r)) << c << "," << r;
            grid.setCol(c);
            grid.setRow(r);
            EXPECT_EQ(inBlock ? 255u : 16777215u, grid.BackColor()) << c << "," << r;
        }
}

TEST_F(SpreadGridTest, MinusOneAddressesAllRowsOrColumnsIncludingRowsAddedLater)
{
    grid.setCol(-1);
    grid.setRow(-1);
    grid.setLock(true);
    grid.setCol(3);
    grid.setRow(-1);
    grid.setCellType(Spread::CellTypeNumber);
    grid.setMaxRows(8);

    grid.setCol(4);
    grid.setRow(8);
    EXPECT_TRUE(grid.Lock());
    EXPECT_EQ(Spread::CellTypeEdit, grid.CellType());
    grid.setCol(3);
    EXPECT_EQ(Spread::CellTypeNumber, grid.CellType());
    // A later cell setting wins over the earlier whole-sheet lock, and a later sheet setting over it again.
    grid.setLock(false);
    EXPECT_FALSE(grid.Lock());
    EXPECT_TRUE(grid.sheet().flags(grid.sheet().index(7, 2)) & Qt::ItemIsEditable);
    grid.setCol(-1);
    grid.setRow(-1);
    grid.setLock(true);
    grid.setCol(3);
    grid.setRow(8);
    EXPECT_TRUE(grid.Lock());
}

TEST_F(SpreadGridTest, ProgramWritesReachLockedCellsButTheUserCannotEditThem)
{
    grid.setCol(-1);
    grid.setRow(-1);
    grid.setLock(true);
    grid.SetText(1, 1, "written");
    EXPECT_EQ("written", cell(1, 1));
    EXPECT_FALSE(grid.sheet().setData(grid.sheet().index(0, 0), "typed"));
    EXPECT_EQ("written", cell(1, 1));
    // Without protection the lock does not hold.
    grid.setProtect(false);
    EXPECT_TRUE(grid.sheet().setData(grid.sheet().index(0, 0), "typed"));
    EXPECT_EQ("typed", cell(1, 1));
}

struct NumberCase {
    const char* name;
    int decimals;
    bool separators;
    QString typed;
    QString shown;
    QString readBack;
};

TEST_F(SpreadGridTest, NumberCellsFormatForDisplayAndReadBackPlainValues)
{
    const NumberCase cases[] = {
        {"separators", 0, true, "1234567", "1,234,567", "1234567"},
        {"decimals", 2, true, "1234.5", "1,234.50", "1234.5"},
        {"rounded for display only", 0, true, "1234.5", "1,235", "1234.5"},
        {"typed with separators", 0, true, "1,234", "1,234", "1234"},
        {"no separators", 1, false, "-98765.43", "-98765.4", "-98765.43"},
        {"empty stays empty", 0, true, "", "", ""},
        {"not a number clears", 0, true, "abc", "", ""},
    };
    for (const NumberCase& c : cases) {
        grid.setCol(1);
        grid.setRow(1);
        grid.setCellType(Spread::CellTypeNumber);
        grid.setTypeNumberDecPlaces(c.decimals);
        grid.setTypeNumberShowSep(c.separators);
        grid.SetText(1, 1, c.typed);
        EXPECT_EQ(c.shown, grid.sheet().data(grid.sheet().index(0, 0)).toString()) << c.name;
        EXPECT_EQ(c.readBack, cell(1, 1)) << c.name;
    }
}

TEST_F(SpreadGridTest, NumberCellRefusesValuesOutsideItsRangeAndShowsNegativesRed)
{
    grid.setCol(2);
    grid.setRow(-1);
    grid.setCellType(Spread::CellTypeNumber);
    grid.setTypeNumberMin(-100);
    grid.setTypeNumberMax(100);
    grid.setTypeNegRed(true);
    grid.SetText(2, 1, "50");
    grid.SetText(2, 1, "101");
    EXPECT_EQ("50", cell(2, 1));
    EXPECT_FALSE(grid.sheet().setData(grid.sheet().index(0, 1), "-101"));
    EXPECT_EQ("50", cell(2, 1));

    grid.SetText(2, 2, "-5");
    const auto fore = [this](int row) {
        return grid.sheet().data(grid.sheet().index(row - 1, 1), Qt::ForegroundRole).value<QBrush>().color();
    };
    EXPECT_EQ(QColor(Qt::red), fore(2));
    EXPECT_NE(QColor(Qt::red), fore(1));
}

TEST_F(SpreadGridTest, InsertAndDeleteRowsKeepTheRowCount)
{
    fillNamed();
    grid.setCol(-1);
    grid.setRow(3);
    grid.setBackColor(255);  // a colour per row moves with its row

    grid.InsertRows(2, 2);
    EXPECT_EQ(5, grid.MaxRows());
    EXPECT_EQ("r1c1", cell(1, 1));
    EXPECT_EQ("", cell(1, 2));
    EXPECT_EQ("", cell(1, 3));
    EXPECT_EQ("r2c1", cell(1, 4));
    EXPECT_EQ("r3c1", cell(1, 5));  // rows 4 and 5 were pushed past the end
    grid.setCol(2);
    grid.setRow(5);
    EXPECT_EQ(255u, grid.BackColor());

    grid.DeleteRows(1, 3);
    EXPECT_EQ(5, grid.MaxRows());
    EXPECT_EQ("r2c1", cell(1, 1));
    EXPECT_EQ("r3c1", cell(1, 2));
    EXPECT_EQ("", cell(1, 3));  // empty rows entered at the end
    EXPECT_EQ(2, grid.DataRowCnt());
}

// Hidden rows and rows of their own height move with their rows, those above the change stay.
TEST_F(SpreadGridTest, HiddenRowsAndOwnHeightsMoveWithTheirRows)
{
    const double common = grid.RowHeight(1);
    const auto hide = [this](int row) {
        grid.setRow(row);
        grid.setRowHidden(true);
    };
    hide(1);
    hide(4);
    grid.setRowHeight(2, 30);
    const auto hiddenRows = [this] {
        QList<int> rows;
        for (int r = 1; r <= grid.MaxRows(); ++r)
            if (grid.isRowHidden(r - 1))
                rows << r;
        return rows;
    };

    grid.InsertRows(2, 1);
    EXPECT_EQ(QList<int>({1, 5}), hiddenRows());
    EXPECT_DOUBLE_EQ(30, grid.RowHeight(3));
    EXPECT_DOUBLE_EQ(common, grid.RowHeight(2));

    grid.DeleteRows(1, 1);  // the hidden first row goes
    EXPECT_EQ(QList<int>({4}), hiddenRows());
    EXPECT_DOUBLE_EQ(30, grid.RowHeight(2));
    EXPECT_DOUBLE_EQ(common, grid.RowHeight(3));
    EXPECT_EQ(grid.rowHeight(0), grid.rowHeight(2));
}

TEST_F(SpreadGridTest, DataRowCntIsTheLastRowHoldingDataNotMaxRows)
{
    EXPECT_EQ(0, grid.DataRowCnt());
    grid.SetText(3, 4, "x");
    grid.SetText(0, 5, "row header text is not data");
    EXPECT_EQ(4, grid.DataRowCnt());
}

TEST_F(SpreadGridTest, LoweringMaxColsDropsCellsAndHeaderTexts)
{
    grid.SetText(4, 0, "head");
    grid.SetText(4, 1, "cell");
    grid.setMaxCols(3);
    grid.setMaxCols(4);
    EXPECT_EQ("", cell(4, 0));
    EXPECT_EQ("", cell(4, 1));
}

struct SearchCase {
    const char* name;
    int start;
    int end;
    QString text;
    int flags;
    int expected;
};

TEST_F(SpreadGridTest, SearchRowAndSearchColFollowStartEndAndFlags)
{
    const QStringList row = {"Apple", "apple pie", "banana", "APPLE"};
    for (int c = 1; c <= 4; ++c) {
        grid.SetText(c, 5, row[c - 1]);
        grid.SetText(3, c, row[c - 1]);  // the same texts down column 3 (row 5 crosses it with "banana")
    }
    const SearchCase cases[] = {
        {"equal ignores case", 0, -1, "apple", 0, 1},    {"start is exclusive", 1, -1, "apple", 0, 4},
        {"case counts with 8", 0, -1, "APPLE", 8, 4},    {"contains", 2, -1, "PIE", 2, -1},
        {"contains from the first", 0, -1, "pie", 2, 2}, {"end bounds the search", 1, 3, "apple", 0, -1},
        {"partial and case", 0, -1, "app", 10, 2},       {"nothing", 0, -1, "cherry", 2, -1},
    };
    for (const SearchCase& c : cases) {
        EXPECT_EQ(c.expected, grid.SearchRow(5, c.start, c.end, c.text, c.flags)) << c.name;
        EXPECT_EQ(c.expected, grid.SearchCol(3, c.start, c.end, c.text, c.flags)) << c.name;
    }
}

TEST_F(SpreadGridTest, CellSpanShowsTheFirstCellsTextAndHeaderSpansStayInTheHeader)
{
    grid.setColHeaderRows(2);
    grid.SetText(1, -1000, "품    명");
    grid.AddCellSpan(1, -1000, 1, 2);
    grid.SetText(2, 3, "joined");
    grid.AddCellSpan(2, 3, 2, 2);
    EXPECT_EQ(2, grid.rowSpan(2, 1));
    EXPECT_EQ(2, grid.columnSpan(2, 1));
    ASSERT_NE(nullptr, grid.sheet().spanAt(1, -999));
    EXPECT_EQ(-1000, grid.sheet().spanAt(1, -999)->row);
    EXPECT_EQ(1, grid.rowSpan(0, 0));  // the header span did not reach the body
}

TEST_F(SpreadGridTest, ColMergeJoinsEqualNeighboursAndModeTwoStaysInsideTheLeftRuns)
{
    grid.setMaxRows(6);
    const QStringList firms = {"A", "A", "A", "B", "B", "C"};
    const QStringList sites = {"x", "x", "y", "y", "y", "y"};
    for (int r = 1; r <= 6; ++r) {
        grid.SetText(1, r, firms[r - 1]);
        grid.SetText(2, r, sites[r - 1]);
        grid.SetText(3, r, sites[r - 1]);
    }
    grid.setCol(1);
    grid.setColMerge(1);
    grid.setCol(2);
    grid.setColMerge(2);
    grid.setCol(3);
    grid.setColMerge(1);

    EXPECT_EQ(3, grid.rowSpan(0, 0));  // A A A
    EXPECT_EQ(2, grid.rowSpan(3, 0));  // B B
    EXPECT_EQ(2, grid.rowSpan(0, 1));  // x x within A
    EXPECT_EQ(1, grid.rowSpan(2, 1));  // y of A is cut where the firm changes
    EXPECT_EQ(2, grid.rowSpan(3, 1));  // y y within B
    EXPECT_EQ(1, grid.rowSpan(5, 1));  // y of C alone
    EXPECT_EQ(4, grid.rowSpan(2, 2));  // mode 1 ignores the left column

    grid.SetText(1, 2, "Z");
    grid.Refresh();
    EXPECT_EQ(1, grid.rowSpan(0, 0));
}

// Edits re-merge only the rows around them: after every batch of edits the merged blocks must be those a
// grid merged afresh shows, for each mode, a mode 2 column behind a mode 0 column, and a merged column
// of formulas whose texts change with the cells they read.
TEST(SpreadGridMergeTest, EditsReMergeAsAFreshMergeWould)
{
    constexpr int kRows = 40;
    const int modes[] = {1, 2, 2, 0, 2, 1};
    SpreadGrid edited;
    SpreadGrid fresh;
    quint32 state = 12345;
    const auto roll = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % quint32(n));
    };
    const QString texts[] = {"A", "B", "", "A"};
    for (SpreadGrid* g : {&edited, &fresh}) {
        g->setMaxCols(6);
        g->setMaxRows(kRows);
        for (int r = 1; r <= kRows; ++r) {
            for (int c = 1; c <= 5; ++c)
                g->SetText(c, r, texts[(r / 3 + c) % 4]);
            g->setCol(6);
            g->setRow(r);
            g->setFormula("RC4");  // column 6 shows column 4's numbers
        }
        for (int c = 1; c <= 6; ++c) {
            g->setCol(c);
            g->setColMerge(modes[c - 1]);
        }
    }
    const auto spansOf = [](const SpreadGrid& g) {
        QStringList out;
        for (int c = 0; c < 6; ++c)
            for (int r = 0; r < kRows; ++r)
                if (g.rowSpan(r, c) > 1)
                    out << QStringLiteral("(%1,%2)x%3").arg(c + 1).arg(r + 1).arg(g.rowSpan(r, c));
        return out;
    };
    for (int step = 0; step < 300; ++step) {
        const int edits = roll(3) + 1;
        for (int i = 0; i < edits; ++i) {
            const int col = roll(5) + 1;
            const int row = roll(kRows) + 1;
            const QString text = col == 4 ? QString::number(roll(2)) : texts[roll(4)];
            edited.SetText(col, row, text);
            fresh.SetText(col, row, text);
        }
        QApplication::processEvents();  // the edited grid brings its merges up to date here
        fresh.Refresh();                // the other merges everything afresh
        ASSERT_EQ(spansOf(fresh), spansOf(edited)) << "step " << step;
    }
}

TEST_F(SpreadGridTest, MovingAcrossMergedCellsKeepsTheActiveRow)
{
    // Column 2 joins rows 1 to 4 ("A"), column 4 rows 2 to 5 ("B").
    for (int r = 1; r <= 5; ++r) {
        grid.SetText(1, r, QString::number(r));
        grid.SetText(2, r, r <= 4 ? "A" : "E");
        grid.SetText(3, r, QString::number(r * 10));
        grid.SetText(4, r, r >= 2 ? "B" : "F");
    }
    grid.setCol(2);
    grid.setColMerge(1);
    grid.setCol(4);
    grid.setColMerge(1);
    grid.Refresh();
    ASSERT_EQ(4, grid.rowSpan(0, 1));
    ASSERT_EQ(4, grid.rowSpan(1, 3));
    grid.show();
    grid.setFocus();

    struct Step {
        Qt::Key key;
        int col, row;  // the active cell afterwards
    };
    // clang-format off
    const Step steps[] = {
        {Qt::Key_Right, 2, 3}, {Qt::Key_Right, 3, 3}, {Qt::Key_Right, 4, 3},
        {Qt::Key_Left, 3, 3},  {Qt::Key_Left, 2, 3},  {Qt::Key_Left, 1, 3},
        {Qt::Key_Tab, 2, 3},   {Qt::Key_Tab, 3, 3},  {Qt::Key_Tab, 4, 3},
        {Qt::Key_Tab, 1, 4},   // on from the end of the row: the next row
        {Qt::Key_Backtab, 4, 3},  // back from the start of the row: the row before, not the merged run's row
    };
    // clang-format on
    grid.SetActiveCell(1, 3);
    for (const Step& s : steps) {
        QTest::keyClick(&grid, s.key);
        EXPECT_EQ(s.col, grid.ActiveCol()) << "after key " << s.key;
        EXPECT_EQ(s.row, grid.ActiveRow()) << "after key " << s.key << " into column " << s.col;
    }
}

TEST_F(SpreadGridTest, RowSumFormulaFollowsItsCells)
{
    grid.setMaxCols(6);
    for (int c = 3; c <= 5; ++c)
        grid.SetText(c, 1, QString::number(c * 10));
    grid.setCol(6);
    grid.setRow(1);
    grid.setFormula("SUM(RC3: RC5)");
    EXPECT_EQ("SUM(RC3: RC5)", grid.Formula());
    EXPECT_EQ("120", cell(6, 1));
    grid.SetText(4, 1, "1.5");
    EXPECT_EQ("81.5", cell(6, 1));
    // The formula moves with its row and keeps summing its own row.
    grid.InsertRows(1, 1);
    EXPECT_EQ("81.5", cell(6, 2));
    EXPECT_EQ("", cell(6, 1));
}

TEST_F(SpreadGridTest, ACellWriteRepaintsTheFormulasThatReadItInOneSignal)
{
    // A report with a total column: one write costs one signal for the cell and one for the block of the
    // formulas whose value it changes, directly or through other formulas, and nothing for the others.
    grid.setMaxCols(6);
    grid.setMaxRows(300);
    grid.setCol(4);
    for (int r = 1; r <= 300; ++r) {
        grid.setRow(r);
        grid.setFormula("RC1+RC2");
    }
    const auto putFormula = [this](int col, int row, const char* formula) {
        grid.setCol(col);
        grid.setRow(row);
        grid.setFormula(formula);
    };
    putFormula(5, 1, "SUM(R1C4:R300C4)");
    putFormula(6, 2, "R1C5*2");
    struct Case {
        const char* name;
        int col;
        int row;
        int signalCount;
        int c1, r1, c2, r2;  // the repainted block of formulas (grid coordinates)
    };
    const Case cases[] = {
        {"read by a row formula, through it by the total and a formula over the total", 1, 7, 2, 4, 1, 6, 7},
        {"the last row", 2, 300, 2, 4, 1, 6, 300},
        {"read by nothing", 3, 7, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy spy(&grid.sheet(), &QAbstractItemModel::dataChanged);
        grid.SetText(c.col, c.row, "5");
        ASSERT_EQ(c.signalCount, spy.count());
        EXPECT_EQ(c.row - 1, spy.at(0).at(0).toModelIndex().row());
        if (c.signalCount < 2)
            continue;
        const QModelIndex first = spy.at(1).at(0).toModelIndex();
        const QModelIndex last = spy.at(1).at(1).toModelIndex();
        EXPECT_EQ(c.r1 - 1, first.row());
        EXPECT_EQ(c.c1 - 1, first.column());
        EXPECT_EQ(c.r2 - 1, last.row());
        EXPECT_EQ(c.c2 - 1, last.column());
    }
    EXPECT_EQ("5", cell(4, 7));
    EXPECT_EQ("10", cell(5, 1));  // rows 7 and 300
    EXPECT_EQ("20", cell(6, 2));
}

// The formulas move with their rows; the cells a moved formula reads are found at its new place.
TEST_F(SpreadGridTest, FormulasAfterInsertsAndDeletesReadAndRepaintFromTheirNewRows)
{
    grid.setMaxCols(6);
    grid.setMaxRows(10);
    for (int r = 1; r <= 10; ++r)
        grid.SetText(1, r, QString::number(r));
    grid.setCol(5);
    grid.setRow(4);
    grid.setFormula("RC1*10");
    grid.setRow(10);
    grid.setFormula("SUM(R1C1:R3C1)");  // absolute rows stay where they point
    EXPECT_EQ("40", cell(5, 4));
    EXPECT_EQ("6", cell(5, 10));

    grid.InsertRows(2, 2);
    EXPECT_EQ("", grid.sheet().formula(5, 4));
    EXPECT_EQ("RC1*10", grid.sheet().formula(5, 6));
    EXPECT_EQ("40", cell(5, 6));
    EXPECT_EQ("", cell(5, 10));  // the total was pushed past the end
    QSignalSpy spy(&grid.sheet(), &QAbstractItemModel::dataChanged);
    grid.SetText(1, 6, "7");
    ASSERT_EQ(2, spy.count());
    EXPECT_EQ(5, spy.at(1).at(0).toModelIndex().row());
    EXPECT_EQ("70", cell(5, 6));

    grid.DeleteRows(1, 3);
    EXPECT_EQ("RC1*10", grid.sheet().formula(5, 3));
    EXPECT_EQ("70", cell(5, 3));
    spy.clear();
    grid.SetText(1, 3, "8");
    ASSERT_EQ(2, spy.count());
    EXPECT_EQ(2, spy.at(1).at(0).toModelIndex().row());
    EXPECT_EQ("80", cell(5, 3));
    spy.clear();
    grid.SetText(1, 6, "1");  // the formula's old row: no formula reads it any more
    EXPECT_EQ(1, spy.count());
}

TEST_F(SpreadGridTest, HiddenRowsAndColumnsByBlock)
{
    grid.setRow(2);
    grid.setRow2(3);
    grid.setRowHidden(true);
    EXPECT_TRUE(grid.isRowHidden(1));
    EXPECT_TRUE(grid.isRowHidden(2));
    EXPECT_FALSE(grid.isRowHidden(3));
    grid.setRow(-1);
    grid.setRowHidden(false);
    EXPECT_FALSE(grid.isRowHidden(1));
    grid.setCol(4);
    grid.setColHidden(true);
    EXPECT_TRUE(grid.ColHidden());
    EXPECT_TRUE(grid.isColumnHidden(3));
}

TEST_F(SpreadGridTest, ColumnWidthAndRowHeightKeepTheirOwnUnits)
{
    grid.setColWidth(2, 12.5);
    EXPECT_DOUBLE_EQ(12.5, grid.ColWidth(2));
    EXPECT_GT(grid.columnWidth(1), grid.columnWidth(0));
    grid.setRowHeight(-1, 20);
    grid.setRowHeight(0, 22);
    EXPECT_DOUBLE_EQ(20, grid.RowHeight(3));
    EXPECT_DOUBLE_EQ(22, grid.RowHeight(0));
    EXPECT_EQ(qRound(20 * grid.logicalDpiY() / 72.0), grid.rowHeight(2));
}

TEST_F(SpreadGridTest, RowsDroppedByMaxRowsForgetTheirOwnHeight)
{
    const double common = grid.RowHeight(3);
    grid.setRowHeight(3, 30);
    grid.setMaxRows(0);  // as the house style empties a grid before it is filled again
    grid.setMaxRows(5);
    EXPECT_DOUBLE_EQ(common, grid.RowHeight(3));
    // Moving rows must not hand the old height to another row either.
    grid.DeleteRows(1, 1);
    EXPECT_DOUBLE_EQ(common, grid.RowHeight(2));
    EXPECT_EQ(grid.rowHeight(0), grid.rowHeight(1));
    EXPECT_EQ(grid.rowHeight(0), grid.rowHeight(2));
}

class TableSource : public SpreadRowSource {
public:
    int columnCount() const override { return 2; }
    QString columnName(int c) const override { return c == 0 ? "code" : "name"; }
    int rowCount() const override { return 3; }
    QVariant value(int r, int c) const override { return c == 0 ? QVariant(r + 10) : QVariant(QString("n%1").arg(r)); }
};

TEST_F(SpreadGridTest, DataSourceFillsColumnsHeadersAndRows)
{
    grid.setDataSource(TableSource());
    EXPECT_EQ(2, grid.MaxCols());
    EXPECT_EQ(3, grid.MaxRows());
    EXPECT_EQ("code", cell(1, 0));
    EXPECT_EQ("12", cell(1, 3));
    EXPECT_EQ("n0", cell(2, 1));
}

TEST_F(SpreadGridTest, DataSourceRowsDoNotInheritTheStylesOfTheRowsBefore)
{
    grid.setCol(-1);
    grid.setRow(2);
    grid.setBackColor(255);  // a whole total row in red
    grid.setCol(2);
    grid.setBackColor(65280);  // and one cell in green
    grid.setCol(-1);
    grid.setRow(0);
    grid.setFontBold(true);  // the header row keeps its style
    grid.setDataSource(TableSource());
    grid.setRow(2);
    grid.setCol(1);
    EXPECT_EQ(16777215u, grid.BackColor());
    grid.setCol(2);
    EXPECT_EQ(16777215u, grid.BackColor());
    grid.setRow(0);
    EXPECT_TRUE(grid.FontBold());
}

TEST_F(SpreadGridTest, ColumnsDroppedByADataSourceForgetTheirSettings)
{
    const double common = grid.ColWidth(4);
    grid.setColWidth(4, 30);
    grid.setCol(4);
    grid.setColTag("amount");
    grid.setColMerge(1);
    grid.setDataSource(TableSource());  // two columns
    grid.setMaxCols(4);
    EXPECT_DOUBLE_EQ(common, grid.ColWidth(4));
    EXPECT_EQ(grid.columnWidth(0), grid.columnWidth(3));
    EXPECT_EQ("", grid.ColTagOf(4));
    EXPECT_EQ(0, grid.ColMergeOf(4));
}

// Rows written cell by cell (fillRows) end as a row source's fill of the same cells does; no cell of
// the rows before survives, also where a later fill has fewer rows and the grid grows again.
TEST_F(SpreadGridTest, RowsWrittenInOrderFillAsADataSourceDoes)
{
    grid.setDataSource(TableSource());
    QStringList expected;
    for (int r = 0; r <= grid.MaxRows(); ++r)
        for (int c = 1; c <= grid.MaxCols(); ++c)
            expected << cell(c, r);

    fillNamed();
    grid.setMaxRows(9);
    fillNamed();
    const auto writeRows = [](int rows) {
        return [rows](SpreadRowWriter& cells) {
            for (int r = 0; r < rows; ++r) {
                cells.append(QVariant(r + 10));
                cells.append(QString("n%1").arg(r));
            }
        };
    };
    grid.fillRows({"code", "name"}, writeRows(3));
    EXPECT_EQ(2, grid.MaxCols());
    ASSERT_EQ(3, grid.MaxRows());
    QStringList actual;
    for (int r = 0; r <= grid.MaxRows(); ++r)
        for (int c = 1; c <= grid.MaxCols(); ++c)
            actual << cell(c, r);
    EXPECT_EQ(expected, actual);

    grid.fillRows({"code", "name"}, writeRows(1));
    grid.setMaxRows(3);
    EXPECT_EQ("10", cell(1, 1));
    EXPECT_EQ("", cell(1, 2));
    EXPECT_EQ("", cell(2, 3));
}

TEST_F(SpreadGridTest, RowsWrittenInOrderEdgeCases)
{
    struct Case {
        const char* name;
        std::vector<QVariant> cells;  // in row order, two columns
        QStringList texts;            // of the rows the grid keeps, row by row
    };
    const Case cases[] = {
        {"no rows", {}, {}},
        {"missing values are empty cells", {QVariant(), QString("a"), QString(), QVariant()}, {"", "a", "", ""}},
        {"a last row begun and not finished is dropped", {QString("a"), QString("b"), QString("c")}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillNamed();
        grid.fillRows({"one", "two"}, [&c](SpreadRowWriter& cells) {
            for (const QVariant& value : c.cells)
                cells.append(value);
        });
        EXPECT_EQ("two", cell(2, 0));
        ASSERT_EQ(int(c.texts.size() / 2), grid.MaxRows());
        QStringList texts;
        for (int r = 1; r <= grid.MaxRows(); ++r)
            texts << cell(1, r) << cell(2, r);
        EXPECT_EQ(c.texts, texts);
    }
}

// A fill that fails part way leaves a grid of no rows (with the new columns) that works as any other,
// and the failure passes on to the caller.
TEST_F(SpreadGridTest, AFailedFillOfRowsLeavesNoRows)
{
    fillNamed();
    grid.setCol(-1);
    grid.setRow(1);
    grid.setBackColor(255);
    EXPECT_THROW(grid.fillRows({"one", "two", "three"},
                               [](SpreadRowWriter& cells) {
                                   for (int i = 0; i < 7; ++i)
                                       cells.append(QString::number(i));
                                   throw std::runtime_error("read failed");
                               }),
                 std::runtime_error);
    EXPECT_EQ(0, grid.MaxRows());
    EXPECT_EQ(0, grid.sheet().rowCount());
    EXPECT_EQ(3, grid.MaxCols());
    EXPECT_EQ("three", cell(3, 0));

    grid.setMaxRows(2);
    EXPECT_EQ("", cell(1, 1));
    EXPECT_EQ("", cell(3, 2));
    grid.setRow(1);
    grid.setCol(1);
    EXPECT_EQ(16777215u, grid.BackColor());
    grid.SetText(2, 2, "after");
    EXPECT_EQ("after", cell(2, 2));
}

TEST_F(SpreadGridTest, HeaderClickSortsOnlyWithUserColAction)
{
    // Numbers written as text sort as numbers.
    const QStringList values = {"30", "4", "", "1,000", "b"};
    for (int r = 1; r <= 5; ++r) {
        grid.SetText(1, r, values[r - 1]);
        grid.SetText(2, r, QString::number(r));
    }
    grid.show();
    const auto clickHeader = [this] {
        QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid.horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    };
    clickHeader();
    EXPECT_EQ("30", cell(1, 1));  // no sorting without UserColAction

    grid.setUserColAction(1);
    clickHeader();
    EXPECT_EQ((QStringList{"4", "30", "1,000", "b", ""}),
              (QStringList{cell(1, 1), cell(1, 2), cell(1, 3), cell(1, 4), cell(1, 5)}));
    EXPECT_EQ("2", cell(2, 1));  // whole rows move
    clickHeader();
    EXPECT_EQ("b", cell(1, 1));
    EXPECT_EQ("", cell(1, 5));  // empty cells stay last
}

TEST_F(SpreadGridTest, KeyDownComesFirstAndCanSwallowTheKey)
{
    grid.show();
    grid.SetActiveCell(1, 1);
    int seenCode = 0;
    int seenShift = -1;
    QObject::connect(&grid, &SpreadGrid::KeyDown, [&](int& code, int shift) {
        seenCode = code;
        seenShift = shift;
        if (code == 40)
            code = 0;
    });
    QTest::keyClick(&grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(70, seenCode);
    EXPECT_EQ(2, seenShift);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(1, grid.ActiveRow());  // swallowed
}

// A list the user picks from (a chooser's grid, its cells locked): a character typed into it, or
// committed by the input method, is no search for a row that starts with it. A digit typed blind into a
// list of goods never picks goods by their code.
TEST(SpreadGridKeysTest, TypedCharactersNeverMoveTheActiveRowOfAList)
{
    const QStringList codes{QStringLiteral("1001"), QStringLiteral("3002"), QStringLiteral("ab")};
    const struct {
        const char* name;
        std::function<void(SpreadGrid&)> type;
    } cases[] = {{"a digit", [](SpreadGrid& list) { QTest::keyClick(&list, Qt::Key_3, Qt::NoModifier); }},
                 {"a letter", [](SpreadGrid& list) { QTest::keyClicks(&list, QStringLiteral("a")); }},
                 {"text the input method commits", [](SpreadGrid& list) {
                      QInputMethodEvent commit;
                      commit.setCommitString(QStringLiteral("3"));
                      QCoreApplication::sendEvent(&list, &commit);
                  }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadGrid list;
        list.setMaxCols(2);
        list.setMaxRows(3);
        for (int r = 1; r <= 3; ++r) {
            list.SetText(1, r, codes.at(r - 1));
            list.SetText(2, r, QStringLiteral("물품 %1").arg(r));
        }
        list.setCol(-1);
        list.setRow(-1);
        list.setLock(true);
        list.show();
        list.SetActiveCell(1, 1);
        c.type(list);
        EXPECT_EQ(1, list.ActiveRow());
        EXPECT_EQ(codes, (QStringList{SpreadGetText(&list, 1, 1), SpreadGetText(&list, 1, 2), SpreadGetText(&list, 1, 3)}));
    }
}

// A list keeps its active cell in the hidden key column (the program puts it there after a query): the
// arrow keys move it from row to row all the same, in that column, as the user picks a row.
TEST(SpreadGridKeysTest, ArrowKeysMoveTheRowOfACellInAHiddenColumn)
{
    SpreadGrid list;
    list.setMaxCols(3);
    list.setMaxRows(4);
    for (int r = 1; r <= 4; ++r)
        list.SetText(1, r, QString::number(100 + r));
    list.setCol(1);
    list.setColHidden(true);
    list.setRow(3);
    list.setRowHidden(true);
    list.show();
    list.SetActiveCell(1, 1);
    const struct {
        Qt::Key key;
        int row;
    } steps[] = {{Qt::Key_Down, 2}, {Qt::Key_Down, 4}, {Qt::Key_Down, 4}, {Qt::Key_Up, 2}, {Qt::Key_Up, 1}};
    for (const auto& step : steps) {
        QTest::keyClick(&list, step.key);
        EXPECT_EQ(step.row, list.ActiveRow());
        EXPECT_EQ(1, list.ActiveCol()) << "the active cell left the key column";
    }
}

TEST_F(SpreadGridTest, RightButtonArrivesAsButtonTwo)
{
    grid.show();
    QSignalSpy spy(&grid, &SpreadGrid::MouseDown);
    QTest::mousePress(grid.viewport(), Qt::RightButton, {}, QPoint(5, 5));
    ASSERT_EQ(1, spy.count());
    EXPECT_EQ(2, spy.at(0).at(0).toInt());
}

TEST_F(SpreadGridTest, ButtonCellReportsClicksOnlyWhenUnlocked)
{
    grid.show();
    grid.setCol(1);
    grid.setRow(-1);
    grid.setCellType(Spread::CellTypeButton);
    QSignalSpy spy(&grid, &SpreadGrid::ButtonCellClicked);
    const QPoint center = grid.visualRect(grid.sheet().index(1, 0)).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, center);
    ASSERT_EQ(1, spy.count());
    EXPECT_EQ(2, spy.at(0).at(1).toInt());
    grid.setLock(true);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, center);
    EXPECT_EQ(1, spy.count());
}

TEST_F(SpreadGridTest, ReDrawOffDefersPaintingButNotTheValues)
{
    grid.setReDraw(false);
    grid.setMaxRows(1000);
    for (int r = 1; r <= 1000; ++r)
        grid.SetText(1, r, QString::number(r));
    EXPECT_EQ("1000", cell(1, 1000));
    EXPECT_FALSE(grid.updatesEnabled());
    grid.setReDraw(true);
    EXPECT_TRUE(grid.updatesEnabled());
    EXPECT_EQ("1000", grid.sheet().data(grid.sheet().index(999, 0)).toString());
}

}  // namespace

namespace {

TEST(SpreadGridDragTest, DraggingAColumnEdgeReportsTheColumnOnceAtTheEnd)
{
    SpreadGrid grid;
    grid.setMaxCols(3);
    grid.setMaxRows(2);
    grid.resize(400, 200);
    grid.show();
    QSignalSpy spy(&grid, &SpreadGrid::ColWidthChanged);
    QHeaderView* header = grid.horizontalHeader();
    const int edge = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    for (int dx = 5; dx <= 30; dx += 5)
        QTest::mouseMove(header->viewport(), QPoint(edge + dx, y));
    EXPECT_EQ(0, spy.count());
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 30, y));
    ASSERT_EQ(1, spy.count());
    EXPECT_EQ(2, spy.at(0).at(0).toInt());
    EXPECT_EQ(2, spy.at(0).at(1).toInt());
    EXPECT_GT(grid.ColWidth(2), grid.ColWidth(1));
}

}  // namespace

namespace {

TEST(SpreadGridEditTest, EditModeChangesAndKeysTypedInTheEditorReachKeyDown)
{
    SpreadGrid grid;
    grid.setMaxCols(2);
    grid.setMaxRows(2);
    grid.show();
    QList<QList<int>> modes;
    QObject::connect(&grid, &SpreadGrid::EditModeChanged, [&modes](int c, int r, int mode, bool changed) {
        modes << QList<int>{c, r, mode, changed ? 1 : 0};
    });
    QList<int> keys;
    QObject::connect(&grid, &SpreadGrid::KeyDown, [&keys](int& code, int) {
        keys << code;
        if (code == 13)
            code = 0;  // the window takes Enter for itself
    });
    grid.SetActiveCell(2, 1);
    grid.edit(grid.sheet().index(0, 1));
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(nullptr, editor);
    QTest::keyClicks(editor, "ab");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ((QList<int>{65, 66, 13}), keys);
    EXPECT_EQ((QList<QList<int>>{{2, 1, 1, 0}}), modes);  // Enter was swallowed: still editing
    QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_GE(modes.size(), 2);  // Tab then opens the next cell
    EXPECT_EQ((QList<int>{2, 1, 0, 1}), modes[1]);
    EXPECT_EQ("ab", grid.sheet().text(2, 1));
}

// Enter then Tab typed ahead from cell to cell, all keys at once: each cell's edit ends once, after its
// text went into it, although its editor's queued commit and close arrive after the Tab that moved on;
// Qt has nothing to warn about editors.
TEST(SpreadGridEditTest, EnterThenTabTypedAtOnceEndEachEditOnceAfterItsText)
{
    const QtWarnings warnings;
    SpreadGrid grid;
    grid.setMaxCols(3);
    grid.setMaxRows(1);
    grid.setEditModePermanent(true);
    grid.show();
    Activate(grid);
    grid.setFocus();
    grid.SetActiveCell(1, 1);
    grid.edit(grid.currentIndex());
    QApplication::processEvents();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget())) << "the first cell's editor is open";
    QList<QList<int>> modes;
    QStringList textAtEnd;
    QObject::connect(&grid, &SpreadGrid::EditModeChanged, [&](int c, int r, int mode, bool changed) {
        modes << QList<int>{c, r, mode, changed ? 1 : 0};
        if (mode == 0)
            textAtEnd << grid.sheet().text(c, r);
    });
    TypeAhead keyboard;
    keyboard.text(QStringLiteral("ab\n\tcd\n\tef\n")).typeAtOnce();
    // The last Enter's commit, which its editor queued, ends the third cell's edit.
    EXPECT_TRUE(Readiness::until([&] { return textAtEnd.size() >= 3; })) << "not every cell's edit ended";
    QCoreApplication::processEvents();
    EXPECT_EQ((QStringList{"ab", "cd", "ef"}), textAtEnd);
    EXPECT_EQ((QList<QList<int>>{{1, 1, 0, 1}, {2, 1, 1, 0}, {2, 1, 0, 1}, {3, 1, 1, 0}, {3, 1, 0, 1}}), modes);
    EXPECT_EQ(QStringList(), warnings.containing(QStringLiteral("does not belong")));
}

}  // namespace

namespace {

TEST(SpreadGridColumnsTest, InsertAndDeleteColsMoveCellsHeadersWidthsAndHiddenColumns)
{
    SpreadGrid grid;
    grid.setMaxCols(4);
    grid.setMaxRows(2);
    for (int c = 1; c <= 4; ++c) {
        grid.SetText(c, 0, QString("h%1").arg(c));
        grid.SetText(c, 1, QString("v%1").arg(c));
    }
    grid.setColWidth(2, 15);
    grid.setCol(3);
    grid.setColHidden(true);
    grid.setColTag("tag3");

    grid.InsertCols(1, 1);
    EXPECT_EQ(4, grid.MaxCols());
    EXPECT_EQ("", SpreadGetText(&grid, 1, 1));
    EXPECT_EQ("v1", SpreadGetText(&grid, 2, 1));
    EXPECT_EQ("h3", SpreadGetText(&grid, 4, 0));  // the old column 4 was pushed past the end
    EXPECT_DOUBLE_EQ(15, grid.ColWidth(3));
    EXPECT_TRUE(grid.isColumnHidden(3));
    EXPECT_FALSE(grid.isColumnHidden(2));
    EXPECT_EQ("tag3", grid.ColTagOf(4));

    grid.DeleteCols(1, 1);
    EXPECT_EQ("v1", SpreadGetText(&grid, 1, 1));
    EXPECT_EQ("h3", SpreadGetText(&grid, 3, 0));
    EXPECT_EQ("", SpreadGetText(&grid, 4, 0));
    EXPECT_TRUE(grid.isColumnHidden(2));
    EXPECT_FALSE(grid.isColumnHidden(3));
    EXPECT_DOUBLE_EQ(15, grid.ColWidth(2));
}

TEST(SpreadGridColumnsTest, HeaderTextsAreReadThroughColRowAndText)
{
    SpreadGrid grid;
    grid.setMaxCols(2);
    grid.setColHeaderRows(2);
    grid.setCol(2);
    grid.setRow(-999);
    grid.setText("second header row");
    EXPECT_EQ("second header row", SpreadGetText(&grid, 2, -999));
    grid.setRow(-1000);
    EXPECT_EQ("", grid.Text());
    grid.setRow(-999);
    EXPECT_EQ("second header row", grid.Text());
}

}  // namespace

namespace {

TEST(SpreadGridColumnsTest, HidingAColumnIsNoWidthChange)
{
    SpreadGrid grid;
    grid.setMaxCols(3);
    grid.setColWidth(2, 12);
    grid.show();
    QSignalSpy spy(&grid, &SpreadGrid::ColWidthChanged);
    grid.setCol(2);
    grid.setColHidden(true);
    grid.setColHidden(false);
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(0, spy.count());
    EXPECT_DOUBLE_EQ(12, grid.ColWidth(2));
}

}  // namespace

namespace {

TEST(SpreadGridFrozenTest, MovingLeftKeepsTheActiveCellOutOfTheFrozenColumns)
{
    SpreadGrid grid;
    grid.setMaxCols(12);
    grid.setMaxRows(3);
    grid.setFrozenColCount(2);
    grid.resize(300, 200);
    grid.show();
    grid.SetActiveCell(12, 1);
    ASSERT_GT(grid.horizontalScrollBar()->value(), 0);
    grid.setFocus();
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(&grid, Qt::Key_Left);
    ASSERT_EQ(3, grid.ActiveCol());
    const int frozenWidth = grid.columnWidth(0) + grid.columnWidth(1);
    EXPECT_GE(grid.visualRect(grid.currentIndex()).left(), frozenWidth);
}

}  // namespace
