// The stock matrix in a grid: two header rows with merged names, keys on the goods columns, hidden code
// columns, number cells, coloured total rows, the hidden depot row with its renumbering, and nothing
// left over from the previous query.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "core/AppState.h"
#include "grid/SpreadGrid.h"
#include "masters/repo/ClientSiteRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/StockMatrix.h"
#include "movements/windows/StockMatrixSheet.h"
#include "support/AllocationFault.h"
#include "support/DbFixture.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/builders/SiteBuilder.h"

namespace {

using namespace StockMatrixSheet;

// The two header rows have addresses of their own, apart from the data rows, which count from 1.
// Goods names go in the first and standards in the second.
constexpr int kHeader1 = Spread::kHeader;
constexpr int kHeader2 = Spread::kHeader + 1;

// Lays out a ledger of three goods groups over one site and the depot, so that the tests see a
// quantity with a thousands separator (1,234), one held only at the depot (5), and one whose
// movements cancel out (3 - 3 = 0).
class StockMatrixSheetTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_nOfficeCode = 1;
        g_nUserCode = 1;
        site = SiteBuilder().name(QStringLiteral("가현장")).insert();
        client = ClientBuilder().name(QStringLiteral("갑")).insert();
        ASSERT_EQ(1, ClientSiteRepo::assign(client, site));
        // Location rows come from assigned client-site pairs, not from movements: without this
        // pair the 5 moved to (2, 2) would have no row to appear in.
        ASSERT_TRUE(ClientSiteRepo::isAssigned(2, 2)) << "every new database assigns the depot's client to the depot";
        const qint64 pipe1 = ProductBuilder().name(QStringLiteral("강관")).stand(QStringLiteral("1m")).insert();
        const qint64 pipe2 = ProductBuilder().name(QStringLiteral("강관")).stand(QStringLiteral("2m")).insert();
        const qint64 board = ProductBuilder().name(QStringLiteral("합판")).insert();
        // The counts are, in order: out count, out grade, in count, in grade.
        MovementBuilder(pipe1).to(site, client).counts(0, 0, 1234, 0).insert();
        MovementBuilder(pipe2).to(2, 2).counts(0, 0, 5, 0).insert();
        MovementBuilder(board).to(site, client).counts(0, 0, 3, 0).insert();
        // Takes away the 3 boards that just arrived. The cell then holds a real 0, which must look
        // different from a cell no movement reaches.
        MovementBuilder(board).kind(MovementKind::kOut).from(site, client).to(1, 1).counts(3, 0, 0, 0).insert();
        DesignSheet(grid);
    }
    void TearDown() override
    {
        // The codes set in SetUp are globals that outlive this fixture, so the state is reset
        // before the next test.
        AppState::reset();
        DbFixture::TearDown();
    }
    // The text as stored in the cell, used for names, labels and empty cells; shownText gives the
    // formatted one.
    QString text(int col, int row) const
    {
        QString value;
        grid.GetText(col, row, value);
        return value;
    }
    // The text as the user sees it, with the number format applied: 1234 reads "1,234".
    QString shownText(int col, int row) const { return grid.sheet().displayText(col, row); }
    // The grid answers for its current row, so asking moves that row; this is why the helper is
    // not const.
    bool rowHidden(int row)
    {
        grid.setRow(row);
        return grid.RowHidden();
    }
    // Moves the current column and row as well, since the colour is read from the current cell.
    quint32 backColor(int col, int row)
    {
        grid.setCol(col);
        grid.setRow(row);
        return grid.BackColor();
    }

    SpreadGrid grid;
    qint64 site = 0;
    qint64 client = 0;
};

TEST_F(StockMatrixSheetTest, HeadersKeysAndMergedNames)
{
    // Four fixed columns (two codes, two names) come before the goods, so three goods groups make
    // 7 columns.
    ShowMatrix(grid, BuildStockMatrix(StockMatrixOptions::quickStockIn(), StockMatrixFilter{}));
    ASSERT_EQ(7, grid.MaxCols());
    EXPECT_EQ(2, grid.ColHeaderRows());
    // A key is the name, "/././" and the standard. With no standard the key ends in the separator,
    // while the second header row shows a single blank.
    const struct {
        int col;
        const char* name;
        const char* stand;
        const char* key;
    } columns[] = {{5, "강관", "1m", "강관/././1m"}, {6, "강관", "2m", "강관/././2m"}, {7, "합판", " ", "합판/././"}};
    for (const auto& c : columns) {
        EXPECT_EQ(QString::fromUtf8(c.name), text(c.col, kHeader1)) << c.col;
        EXPECT_EQ(QString::fromUtf8(c.stand), text(c.col, kHeader2)) << c.col;
        EXPECT_EQ(QString::fromUtf8(c.key), grid.ColTagOf(c.col)) << c.col;
        // The way back from a column to its group must give the same key again, so nothing of the
        // name or standard is lost.
        const std::optional<GoodsGroup> group = GroupOfColumn(grid, c.col);
        ASSERT_TRUE(group);
        EXPECT_EQ(QString::fromUtf8(c.key), group->columnKey());
    }
    // Asked at the second column of the run, the lookup must still find the span that starts at
    // column 5.
    const CellSpan* names = grid.sheet().spanAt(6, kHeader1);
    ASSERT_NE(nullptr, names);
    EXPECT_EQ(5, names->col);
    EXPECT_EQ(2, names->cols);
    EXPECT_EQ(1, names->rows);
    EXPECT_EQ(nullptr, grid.sheet().spanAt(6, kHeader2)) << "the standards are never merged";
    EXPECT_EQ(nullptr, grid.sheet().spanAt(7, kHeader1)) << "a name alone is not merged";
    // Column 4 is the last fixed column, the client name, and stands for no goods group.
    EXPECT_FALSE(GroupOfColumn(grid, 4));

    grid.setCol(1);
    EXPECT_TRUE(grid.ColHidden());
    grid.setCol(3);
    EXPECT_TRUE(grid.ColHidden());
    grid.setCol(2);
    EXPECT_FALSE(grid.ColHidden());
    EXPECT_EQ(4, grid.FrozenColCount());
    EXPECT_EQ(0, grid.UserColAction()) << "a header click must not sort the totals into the rows";
}

TEST_F(StockMatrixSheetTest, CellsAndTotalRows)
{
    ShowMatrix(grid, BuildStockMatrix(StockMatrixOptions::quickStockIn(), StockMatrixFilter{}));
    // Two location rows and three total rows.
    ASSERT_EQ(5, grid.MaxRows());
    // Rows by site name: "가현장" before the depot "중기사업소".
    EXPECT_EQ(QStringLiteral("가현장"), text(2, 1));
    EXPECT_EQ(QStringLiteral("갑"), text(4, 1));
    EXPECT_EQ(StockLocation(SiteCode(site), ClientCode(client)), LocationOfRow(grid, 1));
    EXPECT_EQ(StockLocation(SiteCode(2), ClientCode(2)), LocationOfRow(grid, 2));
    EXPECT_EQ(QStringLiteral("1,234"), shownText(5, 1));
    EXPECT_EQ(QString(), text(6, 1)) << "a cell no movement reaches stays empty";
    EXPECT_EQ(QStringLiteral("0"), shownText(7, 1)) << "a cell whose movements add up to 0 shows 0";
    EXPECT_EQ(QStringLiteral("5"), shownText(6, 2));

    // Here (2, 2) belongs to the depot, so its 5 is missing from the site total and appears in the
    // depot total; the grand total takes in both.
    const struct {
        int row;
        const char* label;
        const char* pipe1;
        const char* pipe2;
    } totals[] = {{3, "현 장 계", "1,234", ""}, {4, "중기사업소", "", "5"}, {5, "합    계", "1,234", "5"}};
    for (const auto& t : totals) {
        EXPECT_EQ(QString::fromUtf8(t.label), text(4, t.row));
        EXPECT_EQ(QString::fromUtf8(t.pipe1), shownText(5, t.row));
        EXPECT_EQ(QString::fromUtf8(t.pipe2), shownText(6, t.row));
        EXPECT_EQ(QString(), shownText(7, t.row)) << "a zero total is empty";
        // A total row must not pass for a stock location.
        EXPECT_FALSE(LocationOfRow(grid, t.row));
        // The colour has to cover the whole row: name columns, label column and a goods cell left
        // empty.
        for (const int col : {2, 4, 7})
            EXPECT_EQ(kTotalRowColor, backColor(col, t.row)) << t.row << " " << col;
    }
    EXPECT_NE(kTotalRowColor, backColor(5, 1));
}

TEST_F(StockMatrixSheetTest, HiddenDepotRowAndNumbering)
{
    ShowMatrix(grid, BuildStockMatrix(StockMatrixOptions::stockReport(), StockMatrixFilter{}));
    // The hidden row stays in the grid and is counted in MaxRows.
    ASSERT_EQ(5, grid.MaxRows());
    EXPECT_FALSE(rowHidden(1));
    EXPECT_TRUE(rowHidden(2)) << "the row of (2, 2)";
    QStringList visibleNumbers;
    for (int row = 1; row <= 5; ++row) {
        // Header sections count from 0 and grid rows from 1, hence row - 1.
        if (!rowHidden(row))
            visibleNumbers.append(grid.sheet().headerData(row - 1, Qt::Vertical).toString());
    }
    // Rows 1, 3, 4 and 5 are visible and read 1 to 4, with no gap where row 2 is hidden.
    EXPECT_EQ((QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}), visibleNumbers);
    // The hidden row still counts: in the report it is outside the depot (2, 7), so on site.
    EXPECT_EQ(QStringLiteral("5"), shownText(6, 3));
}

// A matrix handed over to the grid gives its cells back column by column as they are written: the grid
// shows what a matrix kept whole shows, and the matrix keeps its columns, rows and totals but no cell, nor
// the memory its cells took (cells emptied in place would keep it).
TEST_F(StockMatrixSheetTest, MatrixHandedOverShowsTheSameAndKeepsNoCell)
{
    // The stock report adds a hidden row to the comparison. Its pass also reuses the grid filled
    // by the first one.
    for (const auto& [name, options] : {std::pair{"quick stock-in", StockMatrixOptions::quickStockIn()},
                                        std::pair{"stock report", StockMatrixOptions::stockReport()}}) {
        SCOPED_TRACE(name);
        const StockMatrix kept = BuildStockMatrix(options, StockMatrixFilter{});
        const size_t filled = kept.filledCount();
        // With no cell filled, the checks below would pass without proving anything.
        ASSERT_GT(filled, 0u);
        SpreadGrid whole;
        DesignSheet(whole);
        ShowMatrix(whole, kept);
        EXPECT_EQ(filled, kept.filledCount()) << "a matrix shown as it stands keeps its cells";

        StockMatrix handed = kept;
        // The matrix is read again after the move on purpose: only its cells are given up, and the
        // rest must stay usable.
        ShowMatrix(grid, std::move(handed));
        ASSERT_EQ(whole.MaxCols(), grid.MaxCols());
        ASSERT_EQ(whole.MaxRows(), grid.MaxRows());
        // The header rows lie outside 1 to MaxRows, so they are added by hand.
        std::vector<int> rows{kHeader1, kHeader2};
        for (int row = 1; row <= grid.MaxRows(); ++row)
            rows.push_back(row);
        for (const int row : rows) {
            for (int col = 0; col <= grid.MaxCols(); ++col) {
                EXPECT_EQ(whole.sheet().value(col, row), grid.sheet().value(col, row)) << row << " " << col;
                EXPECT_EQ(whole.sheet().displayText(col, row), shownText(col, row)) << row << " " << col;
            }
        }
        EXPECT_EQ(0u, handed.filledCount());
        ASSERT_EQ(kept.columnCount(), handed.columnCount());
        ASSERT_EQ(kept.rowCount(), handed.rowCount());
        EXPECT_EQ(kept.hiddenRow(), handed.hiddenRow());
        // The totals must survive by themselves, as there are no cells left to add up.
        for (int c = 0; c < handed.columnCount(); ++c) {
            EXPECT_TRUE(handed.cellRows(c).empty()) << c;
            EXPECT_TRUE(handed.cellValues(c).empty()) << c;
            EXPECT_EQ(kept.siteTotal(c), handed.siteTotal(c)) << c;
            EXPECT_EQ(kept.depotTotal(c), handed.depotTotal(c)) << c;
            for (int r = 0; r < handed.rowCount(); ++r)
                EXPECT_FALSE(handed.cell(r, c)) << r << " " << c;
        }
        // Made alike (a copy holds as much as its cells need), the matrix handed over holds less than one
        // that was not by at least its cells' rows and values.
        std::optional<StockMatrix> copy(kept);
        std::optional<StockMatrix> handedOver(std::move(handed));
        // Destroys the matrix while a ReleasedBytes counter is alive, so the bytes it frees show
        // how much it held. The optional lets the test choose that moment.
        const auto releasedBy = [](std::optional<StockMatrix>& matrix) {
            const ReleasedBytes released;
            matrix.reset();
            return released.count();
        };
        const size_t keptHolds = releasedBy(copy);
        // Each filled cell costs at least one int for its row and one double for its value: with 4
        // and 8 bytes, three cells make 36.
        EXPECT_GE(keptHolds, releasedBy(handedOver) + filled * (sizeof(int) + sizeof(double)))
            << "the cells handed over kept their memory";
    }
}

// Each query rebuilds the grid: a smaller matrix after a larger one keeps nothing of it.
TEST_F(StockMatrixSheetTest, NextQueryKeepsNothingOfThePrevious)
{
    // Leaves behind what the next query has to undo: three goods columns, a merged name over
    // columns 5 and 6, and a hidden, renumbered row 2.
    ShowMatrix(grid, BuildStockMatrix(StockMatrixOptions::stockReport(), StockMatrixFilter{}));
    StockMatrixFilter boards;
    boards.nameContains = QStringLiteral("합판");
    ShowMatrix(grid, BuildStockMatrix(StockMatrixOptions::quickStockIn(), boards));
    ASSERT_EQ(5, grid.MaxCols());
    // The name filter chooses columns, not rows, so the same two locations and three totals
    // remain.
    ASSERT_EQ(5, grid.MaxRows());
    EXPECT_EQ(QStringLiteral("합판/././"), grid.ColTagOf(5));
    // Column 5 began the merged name of the previous query.
    EXPECT_EQ(nullptr, grid.sheet().spanAt(5, kHeader1));
    EXPECT_FALSE(rowHidden(2));
    // Section 1 is row 2, visible again and so numbered 2.
    EXPECT_EQ(QStringLiteral("2"), grid.sheet().headerData(1, Qt::Vertical).toString());
    EXPECT_NE(kTotalRowColor, backColor(5, 2));
    EXPECT_EQ(kTotalRowColor, backColor(5, 3));
    EXPECT_EQ(QString(), text(5, 2));

    // Clearing drops the rows and goods columns but keeps the four fixed columns with their
    // headings.
    ClearSheet(grid);
    EXPECT_EQ(0, grid.MaxRows());
    EXPECT_EQ(4, grid.MaxCols());
    EXPECT_EQ(QStringLiteral("현장"), text(2, kHeader1));
}

}  // namespace
