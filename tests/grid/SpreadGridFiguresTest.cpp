// Columns of figures show them whole: after each fill, at least at their set width, and as cells are
// written with painting on; names keep their widths and the widening is no width the user chose. A
// column the user narrows below its figures shows marks in their place, never an empty cell.
#include <QImage>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

#include "grid/SpreadGrid.h"
#include "grid/SpreadRowSource.h"
#include "support/ColumnDrag.h"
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

/// The style the grid paints with, noting the text each cell hands it to draw.
class DrawnTexts : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option); item && element == CE_ItemViewItem)
            texts[{item->index.column() + 1, item->index.row() + 1}] = item->text;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    mutable std::map<std::pair<int, int>, QString> texts;  // by column and row
};

/// Whether a cell shows something: a pixel of text darker than the grid's lines inside it.
bool showsInk(const QImage& image, const QRect& cell)
{
    for (int y = cell.top(); y < cell.bottom() - 1; ++y)
        for (int x = cell.left(); x < cell.right() - 1; ++x)
            if (qGray(image.pixel(x, y)) < 110)
                return true;
    return false;
}

// A user drags columns of figures narrower than their figures: an amount that does not fit shows "#"
// marks (only marks, as many as fit: an amount cut short would read as another), a code or a name its
// start and an ellipsis, and no such cell is ever left empty, however narrow the column.
TEST(SpreadGridNarrowedTest, AFigureTooWideForAColumnTheUserNarrowedShowsMarksNeverNothing)
{
    enum { Amount = 1, General, Code, Name, Cols = Name };
    SpreadGrid grid;
    DrawnTexts style;
    grid.setStyle(&style);
    grid.resize(700, 200);
    grid.setMaxCols(Cols);
    grid.setMaxRows(3);
    grid.setCol(Amount);
    grid.setRow(Spread::kAll);
    grid.setCellType(Spread::CellTypeNumber);
    grid.setTypeNumberDecPlaces(0);
    grid.setTypeNumberShowSep(true);
    grid.SetText(Amount, 1, QStringLiteral("3000000"));
    grid.SetText(Amount, 2, QStringLiteral("3000"));
    grid.SetText(Amount, 3, QStringLiteral("0"));
    grid.sheet().setValue(General, 1, 3000000.0);
    grid.SetText(Code, 1, QStringLiteral("0000000001"));
    grid.SetText(Name, 1, QStringLiteral("판교 물류센터"));
    grid.show();
    QCoreApplication::processEvents();
    const struct {
        int col, row;
        bool number;
    } cells[] = {{Amount, 1, true}, {Amount, 2, true}, {Amount, 3, true}, {General, 1, true}, {Code, 1, false}, {Name, 1, false}};

    for (const int width : {45, 30, 22, 1}) {
        SCOPED_TRACE(width);
        for (int col = 1; col <= Cols; ++col)
            DragColumnEdge(grid, col, width);
        style.texts.clear();
        const QImage shown = grid.viewport()->grab().toImage();
        for (const auto& c : cells) {
            SCOPED_TRACE(testing::Message() << "column " << c.col << ", row " << c.row);
            const QModelIndex index = grid.model()->index(c.row - 1, c.col - 1);
            const QString text = index.data().toString();
            EXPECT_TRUE(showsInk(shown, grid.visualRect(index))) << text.toStdString() << " shows nothing";
            const QString drawn = style.texts[{c.col, c.row}];
            const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
            const int room = grid.columnWidth(c.col - 1) - 2 * margin - 1;
            if (FiguresShownWhole::neededWidth(grid, c.col, c.row) <= grid.columnWidth(c.col - 1)) {
                EXPECT_EQ(text, drawn) << "it fits";
            } else if (c.number) {
                EXPECT_EQ(QString(drawn.size(), QLatin1Char('#')), drawn)
                    << text.toStdString() << " drawn as " << drawn.toStdString();
                EXPECT_LE(grid.fontMetrics().horizontalAdvance(drawn), room) << drawn.toStdString();
            }
        }
        WindowLook::grab(grid, QStringLiteral("grid-narrowed-%1").arg(width));
    }
    EXPECT_LT(grid.columnWidth(Amount - 1), FiguresShownWhole::neededWidth(grid, Amount, 1)) << "the user's width stays";
}

}  // namespace
