// The grid operations the report and calculation windows rely on, one case per operation, against the
// program's grid: sizes, cells, header rows, spans, formulas, row moves, searches, hiding, colours, frozen
// columns, scroll bars and cell types.
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

#include "grid/SpreadGrid.h"
#include "grid/modSpread60.h"
#include "ui/SpreadCellAccess.h"

namespace {

/// The texts of column col, rows 1 to MaxRows, joined by "|".
QString column(const SpreadGrid& g, int col)
{
    QStringList texts;
    for (int r = 1; r <= g.MaxRows(); ++r)
        texts << g.sheet().text(col, r);
    // n rows give n − 1 bars, so the text also shows the row count: "|" is two empty rows, while
    // no rows and one empty row both give an empty text.
    return texts.join(QLatin1Char('|'));
}

/// A grid of 3 columns and 5 rows holding "a1".."a5" in column 1 and "b1".."b5" in column 2.
void fiveRows(SpreadGrid& g)
{
    // Column 3 is left empty for the cases that need a free column.
    g.setMaxCols(3);
    g.setMaxRows(5);
    for (int r = 1; r <= 5; ++r) {
        g.SetText(1, r, QStringLiteral("a%1").arg(r));
        g.SetText(2, r, QStringLiteral("b%1").arg(r));
    }
}

// run works on a fresh grid and returns what it saw as one text, so a single comparison checks
// several results of an operation.
struct Case {
    const char* name;
    std::function<QString(SpreadGrid&)> run;
    const char* expected;
};

// Grid calls take one-based numbers, the column first, with 0 for the header. The span and hidden
// queries count from zero, and the span ones take the row first.
const Case kCases[] = {
    {"MaxRows 0 empties the grid; raising it again brings empty rows",
     [](SpreadGrid& g) {
         fiveRows(g);
         // Going through zero rows must discard the texts; if they were only out of view, "a1" and
         // "a2" would be back at two rows.
         g.setMaxRows(0);
         g.setMaxRows(2);
         return QString::number(g.DataRowCnt()) + QLatin1Char(':') + column(g, 1);
     },
     "0:|"},
    {"raising MaxCols adds empty columns at the end",
     [](SpreadGrid& g) {
         fiveRows(g);
         g.setMaxCols(5);
         // The first five characters, "a1|a2", are enough to show that the old cells stayed.
         return column(g, 1).left(5) + QLatin1Char(':') + column(g, 5);
     },
     "a1|a2:||||"},
    {"lowering MaxCols drops the cells and header texts beyond it",
     [](SpreadGrid& g) {
         fiveRows(g);
         g.SetText(2, 0, QStringLiteral("머리2"));
         g.setMaxCols(1);
         // Raised again so that column 2 can be read: both its header and its cells must come back
         // empty.
         g.setMaxCols(3);
         QString header;
         g.setCol(2);
         g.setRow(0);
         header = g.Text();
         return header + QLatin1Char(':') + column(g, 2);
     },
     ":||||"},
    {"a number cell reads back as its plain value",
     [](SpreadGrid& g) {
         g.setMaxCols(1);
         g.setMaxRows(2);
         SetNumberCell(g, 1, 2);
         // The thousands separator is accepted on entry but is not part of the value read back.
         g.SetText(1, 1, QStringLiteral("1,234.5"));
         g.SetText(1, 2, QStringLiteral("286000"));
         return SpreadGetText(&g, 1, 1) + QLatin1Char('|') + SpreadGetText(&g, 1, 2);
     },
     "1234.5|286000"},
    {"three header rows are rows -1000, -999 and -998, the row-header column -1000",
     [](SpreadGrid& g) {
         g.setMaxCols(2);
         g.setColHeaderRows(3);
         g.SetText(1, -1000, QStringLiteral("위"));
         g.SetText(1, -999, QStringLiteral("가운데"));
         g.SetText(1, -998, QStringLiteral("아래"));
         // Written through column -1000 and read below through column 0: both numbers reach the
         // same row-header cell.
         g.SetText(-1000, -998, QStringLiteral("구분"));
         QStringList texts;
         for (const auto& [col, row] : {std::pair{1, -1000}, {1, -999}, {1, -998}, {0, -998}}) {
             g.setCol(col);
             g.setRow(row);
             texts << g.Text();
         }
         return QString::number(g.ColHeaderRows()) + QLatin1Char(':') + texts.join(QLatin1Char('|'));
     },
     "3:위|가운데|아래|구분"},
    {"AddCellSpan joins a block into one cell showing the first cell's text",
     [](SpreadGrid& g) {
         fiveRows(g);
         // The arguments are column, row, number of columns and number of rows: a block two wide
         // and three high from column 1, row 2.
         g.AddCellSpan(1, 2, 2, 3);
         return QStringLiteral("%1x%2:%3").arg(g.columnSpan(1, 0)).arg(g.rowSpan(1, 0)).arg(g.sheet().displayText(1, 2));
     },
     "2x3:a2"},
    {"a relative row-column formula is computed and follows its cells",
     [](SpreadGrid& g) {
         g.setMaxCols(3);
         g.setMaxRows(3);
         g.SetText(1, 1, QStringLiteral("10"));
         g.SetText(2, 1, QStringLiteral("32"));
         g.setCol(3);
         g.setRow(1);
         // RC1 is column 1 of the formula's own row and RC[-1] the column to its left, so in
         // column 3 it sums columns 1 and 2: 10 + 32 = 42, then 10 + 5 = 15.
         g.setFormula(QStringLiteral("SUM(RC1:RC[-1])"));
         const QString first = g.sheet().text(3, 1);
         g.SetText(2, 1, QStringLiteral("5"));
         return first + QLatin1Char('|') + g.sheet().text(3, 1);
     },
     "42|15"},
    {"InsertRows keeps the row count: the last rows are pushed out",
     [](SpreadGrid& g) {
         fiveRows(g);
         // "a4" and "a5" are lost here; code that must keep its last rows has to raise MaxRows
         // before inserting.
         g.InsertRows(2, 2);
         return QString::number(g.MaxRows()) + QLatin1Char(':') + column(g, 1);
     },
     "5:a1|||a2|a3"},
    {"DeleteRows keeps the row count: empty rows come in at the end",
     [](SpreadGrid& g) {
         fiveRows(g);
         // Only the contents move up; code that wants fewer rows has to lower MaxRows itself.
         g.DeleteRows(2, 2);
         return QString::number(g.MaxRows()) + QLatin1Char(':') + column(g, 2);
     },
     "5:b1|b4|b5||"},
    {"SearchCol starts after the start row, matches whole texts, letter case aside unless flag 8",
     [](SpreadGrid& g) {
         fiveRows(g);
         g.SetText(1, 4, QStringLiteral("A2"));
         // In order: the first match; the next one after row 2, which is "A2" in row 4; the
         // exact-case match, which passes over row 2; "a5" beyond the end row 3; a text that is
         // only part of a cell; and one not present. An end of -1 searches to the last row, and a
         // result of -1 means not found.
         return QStringLiteral("%1 %2 %3 %4 %5 %6")
             .arg(g.SearchCol(1, 0, -1, QStringLiteral("a2"), 0))
             .arg(g.SearchCol(1, 2, -1, QStringLiteral("a2"), 0))
             .arg(g.SearchCol(1, 0, -1, QStringLiteral("A2"), 8))
             .arg(g.SearchCol(1, 0, 3, QStringLiteral("a5"), 0))
             .arg(g.SearchCol(1, 0, -1, QStringLiteral("a"), 0))
             .arg(g.SearchCol(1, 0, -1, QStringLiteral("없음"), 0));
     },
     "2 4 4 -1 -1 -1"},
    {"SearchRow finds the first column after the start column",
     [](SpreadGrid& g) {
         fiveRows(g);
         g.SetText(3, 1, QStringLiteral("a1"));
         // Starting at column 1 leaves that column out, so the second search finds the copy in
         // column 3.
         return QStringLiteral("%1 %2 %3")
             .arg(g.SearchRow(1, 0, -1, QStringLiteral("a1"), 0))
             .arg(g.SearchRow(1, 1, -1, QStringLiteral("a1"), 0))
             .arg(g.SearchRow(1, 0, 2, QStringLiteral("b9"), 0));
     },
     "1 3 -1"},
    {"the active cell is set and read",
     [](SpreadGrid& g) {
         fiveRows(g);
         g.SetActiveCell(2, 4);
         return QStringLiteral("%1,%2").arg(g.ActiveCol()).arg(g.ActiveRow());
     },
     "2,4"},
    {"rows and columns are hidden and shown",
     [](SpreadGrid& g) {
         fiveRows(g);
         g.setRow(3);
         g.setRowHidden(true);
         SetColHidden(g, 1, true);
         // Row 3 and column 1 are indexes 2 and 0 here. The first two digits are the hidden state,
         // the last two the state after showing them again.
         const QString hidden = QStringLiteral("%1%2").arg(g.isRowHidden(2)).arg(g.isColumnHidden(0));
         g.setRow(3);
         g.setRowHidden(false);
         SetColHidden(g, 1, false);
         return hidden + QStringLiteral("%1%2").arg(g.isRowHidden(2)).arg(g.isColumnHidden(0));
     },
     "1100"},
    {"BackColor with column -1 paints a whole row",
     [](SpreadGrid& g) {
         fiveRows(g);
         g.setCol(-1);
         g.setRow(2);
         g.setBackColor(14741728);
         QStringList colours;
         // Column 3 is empty yet painted too, and the row below keeps its own colour.
         for (const auto& [col, row] : {std::pair{1, 2}, {3, 2}, {1, 3}}) {
             g.setCol(col);
             g.setRow(row);
             colours << QString::number(g.BackColor() == 14741728);
         }
         return colours.join(QLatin1Char('|'));
     },
     "1|1|0"},
    {"painting off and on, frozen columns and both scroll bars are kept as set",
     [](SpreadGrid& g) {
         fiveRows(g);
         g.setReDraw(false);
         // Read before painting is turned on again, as the later reading can only show the second
         // state.
         const bool off = !g.ReDraw();
         g.setReDraw(true);
         g.setFrozenColCount(2);
         g.setScrollBarMode(3);
         return QStringLiteral("%1 %2 %3 %4").arg(off).arg(g.ReDraw()).arg(g.FrozenColCount()).arg(g.ScrollBarMode());
     },
     "1 1 2 3"},
    {"cell types 1 and 13 are kept per block",
     [](SpreadGrid& g) {
         fiveRows(g);
         // The block is rows 1 to 5 of column 2 only, so row 3 gives type 13 in column 2 and still
         // type 1 in column 1.
         SpreadSetCellType(&g, 13, 1, 5, 2, 2);
         g.setCol(2);
         g.setRow(3);
         const int number = g.CellType();
         g.setCol(1);
         return QStringLiteral("%1 %2").arg(number).arg(g.CellType());
     },
     "13 1"},
};

TEST(GridContractTest, TheOperationsTheReportsRelyOn)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new grid for each case, so sizes, spans and hidden rows of one case cannot reach the
        // next.
        SpreadGrid grid;
        EXPECT_EQ(QString::fromUtf8(c.expected), c.run(grid));
    }
}

}  // namespace
