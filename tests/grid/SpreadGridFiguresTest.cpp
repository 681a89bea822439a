// Columns of figures show them whole: after each fill, at least at their set width, and as cells are
// written with painting on; names keep their widths and the widening is no width the user chose.
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include "grid/SpreadGrid.h"
#include "grid/SpreadRowSource.h"
#include "support/FiguresShownWhole.h"

namespace {

enum { Name = 1, Amount, Code };

class SpreadGridFiguresTest : public testing::Test {
protected:
    SpreadGridFiguresTest()
    {
        grid.resize(900, 300);
        grid.setMaxCols(3);
        for (int c = 1; c <= 3; ++c)
            grid.setColWidth(c, 6);
        grid.setCol(Amount);
        grid.setRow(-1);
        grid.setCellType(Spread::CellTypeNumber);
        grid.setTypeNumberDecPlaces(2);
        grid.setTypeNumberShowSep(true);
        grid.setTypeNumberMax(1e15);
        grid.setTypeNumberMin(-1e15);
        grid.show();
        setWidth = grid.columnWidth(Name - 1);
    }
    /// Fills the grid with rows of a name, an amount and a code.
    void fill(const std::vector<std::tuple<QString, double, QString>>& rows)
    {
        grid.fillRows({QStringLiteral("품명"), QStringLiteral("금액"), QStringLiteral("코드")}, [&rows](SpreadRowWriter& cells) {
            for (const auto& [name, amount, code] : rows) {
                cells.append(name);
                cells.append(QVariant(amount));
                cells.append(code);
            }
        });
    }

    SpreadGrid grid;
    int setWidth = 0;
};

TEST_F(SpreadGridFiguresTest, EachFillShowsItsFiguresWholeAndNamesKeepTheirWidth)
{
    QSignalSpy userWidths(&grid, &SpreadGrid::ColWidthChanged);
    fill({{QStringLiteral("판교 물류센터 현장 비계"), 3249000, QStringLiteral("00000000000000000001")},
          {QStringLiteral("강관"), -12.5, QStringLiteral("2026-11-21")}});
    FiguresShownWhole::expectShownWhole(grid, QStringLiteral("grid-figures"), {Code});
    EXPECT_EQ(setWidth, grid.columnWidth(Name - 1)) << "a name is no figure: its tip shows it whole";
    EXPECT_EQ(6.0, grid.ColWidth(Amount)) << "the set width stays the set width";
    EXPECT_EQ(0, userWidths.count());

    // The next fill holds small figures: the columns are back at their set widths.
    fill({{QStringLiteral("강관"), 1, QStringLiteral("7")}});
    EXPECT_EQ(setWidth, grid.columnWidth(Amount - 1));
    EXPECT_EQ(setWidth, grid.columnWidth(Code - 1));
}

TEST_F(SpreadGridFiguresTest, CellsWrittenWithPaintingOnWidenTheirColumns)
{
    fill({{QStringLiteral("강관"), 1, QStringLiteral("7")}});
    grid.setMaxRows(2);
    grid.SetText(Amount, 2, QStringLiteral("123456789012.5"));
    grid.SetText(Code, 2, QStringLiteral("R-0000000013"));
    QCoreApplication::processEvents();
    FiguresShownWhole::expectShownWhole(grid, QStringLiteral("grid-figures-written"), {Code});

    // Written while painting is off: measured when it is switched back on.
    grid.setReDraw(false);
    grid.SetText(Amount, 1, QStringLiteral("-999999999999999"));
    grid.setReDraw(true);
    FiguresShownWhole::expectShownWhole(grid, QStringLiteral("grid-figures-redrawn"), {Code});
}

TEST_F(SpreadGridFiguresTest, FrozenColumnsShowTheirFiguresWholeToo)
{
    grid.setFrozenColCount(2);
    fill({{QStringLiteral("강관"), 1, QStringLiteral("7")}});
    grid.SetText(Amount, 1, QStringLiteral("3249000"));
    QCoreApplication::processEvents();
    QTableView* frozen = nullptr;
    for (QTableView* view : grid.findChildren<QTableView*>())
        frozen = view != &grid ? view : frozen;
    ASSERT_TRUE(frozen);
    EXPECT_GT(grid.columnWidth(Amount - 1), setWidth);
    EXPECT_EQ(grid.columnWidth(Amount - 1), frozen->columnWidth(Amount - 1));
}

// A grid too large to measure at once (thousands of goods columns) shows the figures of each column
// whole once it comes into view: at once for the columns in view, after a scroll for the others.
TEST(SpreadGridLargeFiguresTest, ColumnsShowTheirFiguresWholeAsTheyComeIntoView)
{
    SpreadGrid grid;
    grid.resize(800, 300);
    grid.show();
    grid.setReDraw(false);
    grid.setMaxCols(1200);
    grid.setMaxRows(1000);
    ASSERT_GT(qint64(grid.MaxCols()) * grid.MaxRows(), SpreadGrid::kMeasureAllCells);
    grid.setColWidth(-1, 4);
    const QString code = QStringLiteral("00000000000000000001");
    for (const int col : {2, 1100})
        grid.SetText(col, 700, code);
    grid.setReDraw(true);
    const int set = grid.columnWidth(0);
    EXPECT_GT(grid.columnWidth(1), set) << "column 2 is in view";
    QCoreApplication::processEvents();

    grid.SetActiveCell(1100, 700);
    QCoreApplication::processEvents();
    FiguresShownWhole::expectShownWhole(grid, QStringLiteral("grid-figures-large"), {2, 1100});
    EXPECT_EQ(set, grid.columnWidth(999)) << "a column of no figures keeps its width";
}

TEST_F(SpreadGridFiguresTest, ALabelJoinedAcrossColumnsTakesTheirRoomAndWidensNone)
{
    fill({{QStringLiteral("강관"), 1, QStringLiteral("7")}, {QStringLiteral("0000000000000000000000000"), 0, QString()}});
    grid.AddCellSpan(Name, 2, 3, 1);
    grid.setReDraw(false);
    grid.setReDraw(true);
    EXPECT_EQ(setWidth, grid.columnWidth(Name - 1));
}

}  // namespace
