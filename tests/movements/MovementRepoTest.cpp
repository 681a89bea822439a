// The movement ledger's declaration and repository: the built-in row, the rule that no numeric column
// holds Null, the rows of the main window's deletion gesture, and the indexes the stock rule seeks by.
#include <gtest/gtest.h>

#include "core/AppError.h"
#include "db/DBErrors.h"
#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"
#include "movements/repo/MovementRepo.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"

namespace {

// The kind of rows that belong to a voucher. The deletion gesture neither lists nor deletes them.
const QString kVoucher = QStringLiteral("전표");

class MovementRepoTest : public DbFixture {
protected:
    // Counts a product's movements of whatever kind, voucher rows and rows with a Null kind
    // included.
    qint32 moves(qint64 prod) { return DBGetCount(QStringLiteral("product_move"), QStringLiteral("prod_code = ?"), {prod}); }
    // Returns SQLite's plan for a query as text, one step per line. Three values are always bound,
    // so a query passed in needs exactly three placeholders.
    QString plan(const QString& query)
    {
        Recordset rs;
        DBOpenRecordset(rs, QStringLiteral("EXPLAIN QUERY PLAN ") + query, {1, 1, 1});
        QString details;
        for (; !rs.eof(); rs.moveNext())
            details += rs.field("detail").toString() + QLatin1Char('\n');
        return details;
    }
};

TEST_F(MovementRepoTest, BuiltInRowIsNoMovementOfNoGoodsBetweenNoPlaces)
{
    // Code 1 means "none" throughout: goods, voucher, sites and firms of this row all point to
    // their own entry 1.
    const std::optional<MovementRow> none = MovementRepo::byKey(1);
    ASSERT_TRUE(none);
    EXPECT_EQ(1, none->prod_code);
    EXPECT_EQ(1, none->billm_code);
    EXPECT_EQ(1, none->pmove_out_site);
    EXPECT_EQ(1, none->pmove_in_client);
    EXPECT_EQ(0.0, none->pmove_in_count);
}

// A writer that leaves columns out (the unit stock-in writes no fees and no dates) leaves 0 and the
// empty text, never Null, which the log writer and the stock rule rely on.
TEST_F(MovementRepoTest, LeftOutColumnsHoldZeroAndTheEmptyText)
{
    exec(QStringLiteral("INSERT INTO product_move (pmove_check, prod_code, pmove_in_site, pmove_in_client, pmove_in_count)"
                        " VALUES ('입고', 5, 10, 20, 3)"));
    // The identity is that of the latest insert, so it has to be read before anything else is
    // written.
    const std::optional<MovementRow> row = MovementRepo::byKey(DBGetIdentity());
    ASSERT_TRUE(row);
    // Counts over the whole table, so the built-in row is held to the same rule as the new one.
    EXPECT_EQ(0, DBGetCount(QStringLiteral("product_move"),
                            QStringLiteral("pmove_price_in IS NULL OR pmove_price_day IS NULL OR pmove_date_in IS NULL"
                                           " OR pmove_date_end IS NULL OR pmove_price_md IS NULL OR pmove_out_quality IS NULL")));
    // A Null read into a QString would also compare equal to the empty text, so this check alone
    // proves little; the count of Nulls above tells the two apart.
    EXPECT_EQ(QString(), row->pmove_date_access);
    EXPECT_EQ(0.0, row->pmove_price_out);

    MovementRow written = MovementBuilder(5).counts(0, 0, 5, 1).dateIn(QStringLiteral("2011-11-02")).row();
    // The apostrophes have to come back unchanged, which shows that the remark is stored as a
    // value and not as part of the statement.
    written.pmove_bigo = QStringLiteral("비고 'x'");
    const qint64 key = MovementRepo::insert(written);
    const std::optional<MovementRow> read = MovementRepo::byKey(key);
    ASSERT_TRUE(read);
    EXPECT_EQ(QStringLiteral("입고"), read->pmove_check);
    EXPECT_EQ(1.0, read->pmove_in_quality);
    EXPECT_EQ(QStringLiteral("2011-11-02"), read->pmove_date_in);
    EXPECT_EQ(written.pmove_bigo, read->pmove_bigo);
}

// Sets up three products in three classes with their movements inserted in mixed order, so that a
// result sorted by product differs from the order of entry.
class GestureRowsTest : public MovementRepoTest {
protected:
    void SetUp() override
    {
        MovementRepoTest::SetUp();
        small = ProductBuilder().className(QStringLiteral("소형장비")).insert();
        heavy = ProductBuilder().className(QStringLiteral("중장비")).insert();
        surveying = ProductBuilder().className(QStringLiteral("측량기")).insert();
        MovementBuilder(surveying).insert();
        MovementBuilder(small).kind(QStringLiteral("출고")).insert();
        MovementBuilder(surveying).kind(kVoucher).insert();
        MovementBuilder(heavy).insert();
        MovementBuilder(surveying).kind(QStringLiteral("출고")).insert();
        // A movement whose kind is Null. In SQL a plain "not equal to voucher" is not true for
        // Null, yet this row has to count as a movement to delete.
        exec(QStringLiteral("INSERT INTO product_move (prod_code, pmove_check) VALUES (?, NULL)"), {small});
    }
    std::vector<qint64> rows()
    {
        return MovementRepo::movedProductsOfClasses({QStringLiteral("소형장비"), QStringLiteral("측량기")}, kVoucher);
    }

    qint64 small = 0;
    qint64 heavy = 0;
    qint64 surveying = 0;
};

TEST_F(GestureRowsTest, OneEntryPerMovementOfTheClassesByProduct)
{
    // The small one has a stock-out and the Null row, the surveying one a stock-in and a stock-out
    // beside its voucher row. That makes two entries each, and the heavy class was not asked for.
    EXPECT_EQ(std::vector<qint64>({small, small, surveying, surveying}), rows());
    EXPECT_EQ(std::vector<qint64>(), MovementRepo::movedProductsOfClasses({QStringLiteral("차량")}, kVoucher));
}

TEST_F(GestureRowsTest, DeletesEachProductOnceAndKeepsVoucherItems)
{
    int done = 0;
    EXPECT_TRUE(MovementRepo::removeMovesOfProducts(rows(), kVoucher, [&done] { ++done; }));
    // The callback runs once per list entry, not per product: four entries, although only two
    // products are deleted.
    EXPECT_EQ(4, done);
    EXPECT_EQ(0, moves(small));
    // The one left is the voucher row.
    EXPECT_EQ(1, moves(surveying));
    EXPECT_EQ(1, moves(heavy));
}

// Movements deleted meanwhile by another PC: nothing of the list is deleted.
TEST_F(GestureRowsTest, AProductWithNothingLeftToDeleteUndoesTheWhole)
{
    // Taken before the deletes below, so the list is out of date when it is handed over.
    std::vector<qint64> list = rows();
    exec(QStringLiteral("DELETE FROM product_move WHERE prod_code = ? AND pmove_check = '출고'"), {surveying});
    exec(QStringLiteral("DELETE FROM product_move WHERE prod_code = ? AND pmove_check = '입고'"), {surveying});
    EXPECT_FALSE(MovementRepo::removeMovesOfProducts(list, kVoucher, {}));
    // The small product comes first in the list and still had rows to delete. Both are back
    // because the second product's failure undid them.
    EXPECT_EQ(2, moves(small));
}

TEST_F(GestureRowsTest, AFailingDeleteIsThrownAndUndoesTheWhole)
{
    // The number is written into the text because SQLite allows no bound parameters inside a
    // trigger. Only the surveying product is refused, so the small one's delete succeeds first and
    // has to be undone.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON product_move WHEN old.prod_code = ") + QString::number(surveying)
         + QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(MovementRepo::removeMovesOfProducts(rows(), kVoucher, {}), AppError);
    EXPECT_EQ(2, moves(small));
    EXPECT_EQ(3, moves(surveying));
    // The repository reports the failure only by throwing; showing a message is left to the
    // caller.
    EXPECT_TRUE(testMessages().records().empty());
}

// The stock rule asks for a product at a destination and at a source location, the lists for a period
// of movement dates: each finds its rows through an index rather than a scan of the ledger.
TEST_F(MovementRepoTest, StockAndPeriodQueriesSeekByIndex)
{
    EXPECT_TRUE(plan(QStringLiteral("SELECT SUM(pmove_in_count) FROM product_move WHERE pmove_in_site = ? AND pmove_in_client = ?"
                                    " AND prod_code = ? AND pmove_check IN ('입고', '매입')"))
                    .contains(QLatin1String("INDEX product_move_in_stock")));
    EXPECT_TRUE(
        plan(QStringLiteral("SELECT SUM(pmove_out_count) FROM product_move WHERE pmove_out_site = ? AND pmove_out_client = ?"
                            " AND prod_code = ?"))
            .contains(QLatin1String("INDEX product_move_out_stock")));
    EXPECT_TRUE(plan(QStringLiteral("SELECT pmove_code FROM product_move WHERE pmove_date_in BETWEEN ? AND ? AND pmove_code > ?"))
                    .contains(QLatin1String("INDEX product_move_date_in")));
    // The last condition only uses up the third value that plan binds. Any of the ledger's indexes
    // will do here, so just the common start of their names is checked.
    EXPECT_TRUE(plan(QStringLiteral("SELECT pmove_code FROM product_move WHERE prod_code = ? AND pmove_code > ? AND ? = 1"))
                    .contains(QLatin1String("INDEX product_move_")));
}

}  // namespace
