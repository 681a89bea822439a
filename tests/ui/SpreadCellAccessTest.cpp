/*
 * Checks SpreadGetText and SpreadSetCellType against an in-memory grid that stands behind the
 * SpreadCellAccess interface. For reading, a test fills the grid's texts and active cell, and
 * GetText answers from them. For writing, SetCol and SetRow select a cell, SetCellType stores the
 * type there, and each setter appends to one log, so the tests can compare the order of calls as
 * well as their values.
 */
#include <QMap>
#include <QPair>
#include <QStringList>
#include <gtest/gtest.h>

#include "ui/SpreadCellAccess.h"

namespace {

// A grid of cols x rows data cells with header row 0 and header column 0; it logs every setting it
// receives as "name=value" and keeps the cell types by (col, row).
class FakeGrid final : public SpreadCellAccess {
public:
    FakeGrid(qint32 cols, qint32 rows) : m_cols(cols), m_rows(rows) {}

    qint32 activeCol = 1;
    qint32 activeRow = 1;
    QMap<QPair<qint32, qint32>, QString> texts;
    QMap<QPair<qint32, qint32>, qint32> cellTypes;
    QStringList log;

    qint32 ActiveCol() const override { return activeCol; }
    qint32 ActiveRow() const override { return activeRow; }
    bool GetText(qint32 col, qint32 row, QString& value) const override
    {
        // Both limits are inclusive because index 0 is the header: with 5 columns, 5 is accepted
        // and 6 refused. A refusal leaves value untouched, while a cell inside the grid without a
        // text succeeds with an empty string.
        if (col < 0 || row < 0 || col > m_cols || row > m_rows)
            return false;
        value = texts.value({col, row});
        return true;
    }
    void SetCol(qint32 col) override
    {
        m_col = col;
        log << QStringLiteral("Col=%1").arg(col);
    }
    void SetRow(qint32 row) override
    {
        m_row = row;
        log << QStringLiteral("Row=%1").arg(row);
    }
    void SetCellType(qint32 type) override
    {
        // The type lands on the cell selected last, so SetCol and SetRow have to come first; until
        // then it would go to (0,0).
        cellTypes[{m_col, m_row}] = type;
        log << QStringLiteral("CellType=%1").arg(type);
    }
    void SetTypeHAlign(qint32 a) override { log << QStringLiteral("TypeHAlign=%1").arg(a); }
    void SetTypeVAlign(qint32 a) override { log << QStringLiteral("TypeVAlign=%1").arg(a); }
    void SetTypeNumberDecPlaces(qint16 p) override { log << QStringLiteral("TypeNumberDecPlaces=%1").arg(p); }
    // The bool is logged as 1 or 0, hence "TypeNumberShowSep=1" in the expected settings.
    void SetTypeNumberShowSep(bool s) override { log << QStringLiteral("TypeNumberShowSep=%1").arg(s); }

    // A cell counts when its row is set, paired with the latest column: "Col=3" then "Row=1" gives
    // "(3,1)". Code that set the row before the column would show up here with the wrong column.
    QStringList visitedCells() const
    {
        QStringList cells;
        QString col;
        for (const QString& entry : log) {
            if (entry.startsWith(QLatin1String("Col=")))
                col = entry.mid(4);
            else if (entry.startsWith(QLatin1String("Row=")))
                cells << QStringLiteral("(%1,%2)").arg(col, entry.mid(4));
        }
        return cells;
    }

private:
    qint32 m_cols;
    qint32 m_rows;
    qint32 m_col = 0;
    qint32 m_row = 0;
};

class SpreadGetTextTest : public testing::Test {
protected:
    void SetUp() override
    {
        grid.texts[{3, 0}] = QStringLiteral("품명");
        grid.texts[{2, 4}] = QStringLiteral("대림건설");
        grid.texts[{3, 4}] = QStringLiteral("굴삭기");
        // Shares the active column 2, so taking -1 for the active column would return this text
        // instead of an empty one.
        grid.texts[{2, 1}] = QStringLiteral("현장A");
        grid.activeCol = 2;
        grid.activeRow = 4;
    }
    // The cases (6,1) and (1,11) lie just one past these limits.
    FakeGrid grid{5, 10};
};

TEST_F(SpreadGetTextTest, AddressesCellsHeadersAndTheActiveCell)
{
    const struct {
        qint32 col;
        qint32 row;
        const char* expected;
        // clang-format off
    } cases[] = {
        {-2, -2, "대림건설"},  // the active cell
        {3, -2, "굴삭기"},     // the active row, column 3
        {-2, 1, "현장A"},      // the active column, row 1
        {3, 0, "품명"},        // the column header
        {4, 4, ""},            // an empty cell
        {6, 1, ""},            // outside the grid
        {1, 11, ""},
        {-1, 1, ""},           // -1 is no stand-in for the active column
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromUtf8(c.expected), SpreadGetText(&grid, c.col, c.row)) << c.col << "," << c.row;
}

TEST_F(SpreadGetTextTest, NoGridGivesEmptyText)
{
    EXPECT_EQ(QString(), SpreadGetText(nullptr, 1, 1));
}

TEST(SpreadSetCellTypeTest, VisitsRowsOuterColumnsInner)
{
    FakeGrid grid(10, 10);
    // The range is given as first and last row, then first and last column: rows 1 to 2, columns 3
    // to 4. The grid's own keys put the column first.
    SpreadSetCellType(&grid, 5, 1, 2, 3, 4);
    EXPECT_EQ(QStringList({"(3,1)", "(4,1)", "(3,2)", "(4,2)"}), grid.visitedCells());
    EXPECT_EQ(4, grid.cellTypes.size());
    for (qint32 type : grid.cellTypes)
        EXPECT_EQ(5, type);
}

TEST(SpreadSetCellTypeTest, EmptyRangesChangeNothing)
{
    FakeGrid grid(10, 10);
    // Rows 1 to 10 are valid but columns 5 to 4 are empty; the next call reverses the rows
    // instead. Not even a Col or Row may be logged.
    SpreadSetCellType(&grid, 13, 1, 10, 5, 4);
    SpreadSetCellType(&grid, 13, 3, 2, 1, 1);
    EXPECT_TRUE(grid.log.isEmpty());
}

TEST(SpreadSetCellTypeTest, TypeSettingsFollowTheCellType)
{
    const struct {
        qint32 type;
        QStringList settings;
    } cases[] = {
        {kCellTypeEdit, {"Col=2", "Row=3", "CellType=1", "TypeHAlign=2", "TypeVAlign=2"}},
        {kCellTypeNumber, {"Col=2", "Row=3", "CellType=13", "TypeVAlign=2", "TypeNumberDecPlaces=0", "TypeNumberShowSep=1"}},
        {kCellTypeButton, {"Col=2", "Row=3", "CellType=7"}},
    };
    for (const auto& c : cases) {
        FakeGrid grid(5, 5);
        SpreadSetCellType(&grid, c.type, 3, 3, 2, 2);
        // The whole log is compared, so an extra setting or another order fails too, such as a
        // TypeHAlign on a number cell.
        EXPECT_EQ(c.settings, grid.log) << "cell type " << c.type;
    }
}

}  // namespace
