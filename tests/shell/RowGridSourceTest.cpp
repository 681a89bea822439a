// The grid of a list or search window filled from a repository's rows: each row's texts in the declared
// columns, in the query's order, read straight from the query; a read that fails part way leaves no rows.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/AppError.h"
#include "db/RowTable.h"
#include "db/modMDB_Func.h"
#include "grid/SpreadGrid.h"
#include "shell/GridSource.h"
#include "support/DbFixture.h"
#include "ui/SpreadCellAccess.h"

namespace {

struct ItemRow {
    qint64 code = 0;
    QString name;
    qint64 count = 0;
    QString note;
    double price = 0;
};

const RowTable<ItemRow>& items()
{
    static const RowTable<ItemRow> table{TableDef{QStringLiteral("grid_items"), QString(), 0, {}, {}, {}},
                                         {{KeyColumn(QStringLiteral("code")), &ItemRow::code},
                                          {TextColumn(QStringLiteral("name")), &ItemRow::name},
                                          {IntegerColumn(QStringLiteral("count"), 0), &ItemRow::count},
                                          {TextColumn(QStringLiteral("note")), &ItemRow::note},
                                          {DoubleColumn(QStringLiteral("price")), &ItemRow::price}}};
    return table;
}

using Grid = RowGridSource<ItemRow>;

class RowGridSourceTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        exec(items().table().createSql());
        exec(
            QStringLiteral("INSERT INTO grid_items (code, name, count, note) VALUES"
                           " (1, '김철수', 5, 'first'), (2, NULL, NULL, NULL), (3, '이영희', -7, ''), (4, 'O''Brien', 0, '비고'),"
                           " (5, 'last', 12, 'x')"));
        // Rows of an earlier fill, which no fill may leave behind.
        grid.setMaxCols(6);
        grid.setMaxRows(8);
        for (int r = 1; r <= 8; ++r)
            for (int c = 1; c <= 6; ++c)
                grid.SetText(c, r, QStringLiteral("old"));
    }

    /// The grid of the query, noting each decorated row as "row:code".
    Grid source(const QString& sql)
    {
        return Grid(
            {{QStringLiteral("번호"), 8, Grid::field(&ItemRow::code)},
             {QStringLiteral("이름"), 12, Grid::field(&ItemRow::name)},
             {QStringLiteral("수량"), 6, Grid::field(&ItemRow::count)},
             {QStringLiteral("비고"), 10, Grid::field(&ItemRow::note)}},
            [sql](const Grid::Each& each) { items().forEach(sql, {}, each); }, [](qint64 key) { return items().byKey(key); },
            [this](SpreadGrid&, int row, const ItemRow& item) { decorated << QStringLiteral("%1:%2").arg(row).arg(item.code); });
    }

    /// Every data cell, row by row.
    QStringList cells() const
    {
        QStringList texts;
        for (int r = 1; r <= grid.MaxRows(); ++r)
            for (int c = 1; c <= grid.MaxCols(); ++c)
                texts << SpreadGetText(&grid, c, r);
        return texts;
    }

    SpreadGrid grid;
    QStringList decorated;
};

TEST_F(RowGridSourceTest, FillsTheRowsTextsInTheQuerysOrder)
{
    struct Case {
        const char* name;
        const char* where;
        QStringList cells;
        QStringList decorated;
    };
    const Case cases[] = {
        {"every row, a missing text empty and a missing number 0",
         "ORDER BY code DESC",
         {"5",  "last", "12", "x", "4", "O'Brien", "0", "비고",   "3", "이영희",
          "-7", "",     "2",  "",  "0", "",        "1", "김철수", "5", "first"},
         {"1:5", "2:4", "3:3", "4:2", "5:1"}},
        {"some rows",
         "WHERE code IN (1, 3) ORDER BY code",
         {"1", "김철수", "5", "first", "3", "이영희", "-7", ""},
         {"1:1", "2:3"}},
        {"no row", "WHERE code > 5", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        decorated.clear();
        const Grid grid_ = source(items().selectSql(QString::fromUtf8(c.where)));
        EXPECT_EQ(int(c.cells.size() / 4), grid_.fill(grid));
        EXPECT_EQ(4, grid.MaxCols());
        EXPECT_EQ(QStringLiteral("수량"), SpreadGetText(&grid, 3, 0));
        EXPECT_EQ(c.cells, cells());
        EXPECT_EQ(c.decorated, decorated);
    }
}

// The engine fails at the third row (an integer overflow of that row only): the failure passes on with
// its statement, the grid keeps no row of the read nor of the fill before, and the next fill works.
TEST_F(RowGridSourceTest, AReadFailingPartWayLeavesNoRows)
{
    const QString failing = QStringLiteral("SELECT code, name, count, note, abs(code - 3 - 9223372036854775807 - 1) AS overflow"
                                           " FROM grid_items ORDER BY code");
    try {
        source(failing).fill(grid);
        ADD_FAILURE() << "the read must fail";
    } catch (const DBQueryError& error) {
        EXPECT_EQ(failing, error.statement());
    }
    EXPECT_EQ(0, grid.MaxRows());
    EXPECT_EQ(4, grid.MaxCols());
    EXPECT_TRUE(decorated.isEmpty());
    grid.setMaxRows(2);
    EXPECT_EQ(QStringList(8, QString()), cells());

    EXPECT_EQ(1, source(items().selectSql(QStringLiteral("WHERE code = 4"))).fill(grid));
    EXPECT_EQ(QStringList({"4", "O'Brien", "0", "비고"}), cells());
}

// A row refreshed by key is written as the fill writes it.
TEST_F(RowGridSourceTest, ARowRefreshedByKeyIsWrittenAsTheFillWritesIt)
{
    const Grid items_ = source(items().selectSql(QStringLiteral("ORDER BY code")));
    items_.fill(grid);
    const QStringList filled = cells();
    exec(QStringLiteral("UPDATE grid_items SET name = 'changed' WHERE code = 2"));
    EXPECT_TRUE(items_.fillRow(grid, 2, 2));
    QStringList expected = filled;
    expected[5] = QStringLiteral("changed");
    EXPECT_EQ(expected, cells());
    EXPECT_FALSE(items_.fillRow(grid, 2, 99));
    EXPECT_EQ(expected, cells());
}

// A number column puts the numbers themselves into its cells, in the fill and in a row refreshed by key
// alike: what is read back is the number stored, whatever the cell shows of it.
TEST_F(RowGridSourceTest, ANumberColumnHoldsTheNumbersThemselves)
{
    exec(QStringLiteral("UPDATE grid_items SET price = 1234.5 WHERE code = 1"));
    exec(QStringLiteral("UPDATE grid_items SET price = -0.25 WHERE code = 2"));  // code 3: no price
    const Grid source(
        {{QStringLiteral("번호"), 8, Grid::field(&ItemRow::code)},
         {QStringLiteral("이름"), 8, Grid::field(&ItemRow::name)},
         {QStringLiteral("금액"), 8, {}, &ItemRow::price}},
        [](const Grid::Each& each) {
            items().forEach(items().selectSql(QStringLiteral("WHERE code <= 3 ORDER BY code")), {}, each);
        },
        [](qint64 key) { return items().byKey(key); });
    const auto numbers = [this] {
        std::vector<std::pair<int, double>> held;
        for (int r = 1; r <= grid.MaxRows(); ++r) {
            const QVariant v = grid.sheet().value(3, r);
            held.emplace_back(v.typeId(), v.toDouble());
        }
        return held;
    };
    ASSERT_EQ(3, source.fill(grid));
    const std::vector<std::pair<int, double>> filled{
        {QMetaType::Double, 1234.5}, {QMetaType::Double, -0.25}, {QMetaType::Double, 0}};
    EXPECT_EQ(filled, numbers());
    EXPECT_EQ(QStringList({"1", "김철수", "1234.5", "2", "", "-0.25", "3", "이영희", "0"}), cells());

    exec(QStringLiteral("UPDATE grid_items SET price = 99.75 WHERE code = 2"));
    EXPECT_TRUE(source.fillRow(grid, 2, 2));
    std::vector<std::pair<int, double>> refreshed = filled;
    refreshed[1] = {QMetaType::Double, 99.75};
    EXPECT_EQ(refreshed, numbers());
}

}  // namespace
