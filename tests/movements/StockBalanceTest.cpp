// The stock balance kept by the ledger's triggers: equal to a recount of the ledger after every kind of
// write, made from the ledger when a file lacks it, checked and rebuilt, and never apart from the ledger
// when the writing process is killed.
#include <gtest/gtest.h>

#include <functional>

#include "core/AppError.h"
#include "core/AppState.h"
#include "db/DBTransaction.h"
#include "db/SchemaSync.h"
#include "db/modAdoDB.h"
#include "db/modMDB_Func.h"
#include "db/modMain_dbPatch.h"
#include "movements/repo/MovementRepo.h"
#include "movements/repo/StockBalanceRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/rules/MoveLog.h"
#include "movements/rules/StockBalanceCheck.h"
#include "movements/rules/StockRule.h"
#include "support/DbFixture.h"
#include "support/KilledWriter.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"

namespace {

using namespace MovementKind;

constexpr StockLocation at(qint64 site, qint64 client)
{
    return StockLocation(SiteCode(site), ClientCode(client));
}

const StockLocation kNone = StockLocation::none();
const StockLocation kA = at(10, 20);
const StockLocation kB = at(11, 20);
const StockLocation kDepot22 = at(2, 2);
const StockLocation kPlaces[] = {kNone, kA, kB, kDepot22, kVoucherDepot};

class StockBalanceTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_nUserCode = 1;
        p = ProductBuilder().className(QStringLiteral("장비")).insert();
        q = ProductBuilder().className(QStringLiteral("자재")).insert();
    }
    void TearDown() override
    {
        AppState::reset();
        DbFixture::TearDown();
    }

    qint64 move(const QString& kind, qint64 prod, StockLocation from, StockLocation to, double outCount, double outGrade,
                double inCount, double inGrade)
    {
        return MovementBuilder(prod)
            .kind(kind)
            .from(from.site(), from.client())
            .to(to.site(), to.client())
            .counts(outCount, outGrade, inCount, inGrade)
            .insert();
    }

    /// The stock rule counted from the ledger's rows themselves, without the kept balance.
    std::pair<double, double> recount(StockLocation place, qint64 prod)
    {
        const BoundStatement statement = StockBalanceRepo::recountStatement(place, prod);
        Recordset rs;
        DBQuery(rs, statement.sql, statement.values);
        return {rs.field(0).toDouble(), rs.field(1).toDouble()};
    }

    /// Every answer of the stock rule for the two products at the places of the tests equals a recount
    /// of the ledger, and the check finds no difference anywhere.
    void expectKeptEqualsLedger()
    {
        for (const qint64 prod : {p, q}) {
            for (const StockLocation& place : kPlaces) {
                double grade = -1;
                const double total = GetStockQty(place, prod, grade);
                const auto [count, countedGrade] = recount(place, prod);
                EXPECT_DOUBLE_EQ(count + countedGrade, total) << prod << " at " << place.site() << "/" << place.client();
                EXPECT_DOUBLE_EQ(countedGrade, grade) << prod << " at " << place.site() << "/" << place.client();
            }
        }
        EXPECT_TRUE(StockBalanceRepo::differences().empty());
    }

    qint64 p = 0;
    qint64 q = 0;
};

struct WriteStep {
    const char* name;
    std::function<void()> write;
    /// The stock rule's answer for p at kA after the step (total and grade): a fixed point that does
    /// not come from either side of the comparison.
    double totalAtA;
    double gradeAtA;
};

// One ledger written step after step by every kind of write; after each step the balance equals the
// ledger recounted.
TEST_F(StockBalanceTest, BalanceFollowsEveryKindOfWrite)
{
    qint64 stockIn = 0;
    qint64 voucher = 0;
    const auto edit = [](qint64 code, const std::function<void(MovementRow&)>& change) {
        std::optional<MovementRow> row = MovementRepo::byKey(code);
        ASSERT_TRUE(row);
        change(*row);
        ASSERT_EQ(1, MovementRepo::update(*row));
    };
    const WriteStep steps[] = {
        {"stock-in of 5 and grade 1", [&] { stockIn = move(kIn, p, kNone, kA, 0, 0, 5, 1); }, 6, 1},
        {"voucher to the depot (2, 7): 3 leave, 2 and 1 arrive",
         [&] { voucher = move(kVoucher, p, kA, kVoucherDepot, 3, 0, 2, 1); }, 3, 1},
        {"voucher to another site: it receives what left", [&] { move(kVoucher, p, kA, kB, 1, 0, 9, 9); }, 2, 1},
        {"purchase and sale",
         [&] {
             move(kPurchase, p, kNone, kA, 0, 0, 4, 0);
             move(kSale, p, kA, kNone, 2, 1, 0, 0);
         },
         3, 0},
        {"a row of no known kind and a stock-in of another product",
         [&] {
             move(QStringLiteral("기타"), p, kNone, kA, 0, 0, 50, 0);
             move(kIn, q, kNone, kA, 0, 0, 7, 0);
         },
         3, 0},
        {"edit of the counts", [&] { edit(stockIn, [](MovementRow& r) { r.pmove_in_count = 8; }); }, 6, 0},
        {"edit of the note alone", [&] { edit(stockIn, [](MovementRow& r) { r.pmove_bigo = QStringLiteral("비고"); }); }, 6, 0},
        {"edit of the destination", [&] { edit(stockIn, [](MovementRow& r) { r.pmove_in_site = 11; }); }, -3, -1},
        {"edit of the kind: the stock-in becomes a stock-out from (1, 1)",
         [&] {
             edit(stockIn, [](MovementRow& r) {
                 r.pmove_check = kOut;
                 r.pmove_in_site = 10;
             });
         },
         -3, -1},
        {"edit of the product", [&] { edit(voucher, [this](MovementRow& r) { r.prod_code = q; }); }, 0, -1},
        {"delete", [&] { ASSERT_EQ(1, MovementRepo::remove(voucher)); }, 0, -1},
        {"a save rolled back leaves nothing",
         [&] {
             DBTransaction transaction;
             move(kIn, p, kNone, kA, 0, 0, 100, 100);
         },
         0, -1},
        {"an empty grade counts as 0",
         [&] {
             exec(QStringLiteral("INSERT INTO product_move (pmove_check, prod_code, pmove_in_site, pmove_in_client,"
                                 " pmove_in_count, pmove_in_quality) VALUES (?, ?, 10, 20, 8, NULL)"),
                  {kIn, p});
         },
         8, -1},
        {"a statement on many rows at once",
         [&] { exec(QStringLiteral("UPDATE product_move SET pmove_in_count = pmove_in_count * 2 WHERE prod_code = ?"), {p}); },
         20, -1},
        {"mass delete of a class's movements but one kind",
         [&] {
             ASSERT_TRUE(MovementRepo::removeMovesOfProducts(MovementRepo::movedProductsOfClasses({QStringLiteral("장비")}, kIn),
                                                             kIn, {}));
         },
         16, 0},
    };
    for (const WriteStep& step : steps) {
        SCOPED_TRACE(step.name);
        step.write();
        expectKeptEqualsLedger();
        double grade = 0;
        EXPECT_DOUBLE_EQ(step.totalAtA, GetStockQty(kA, p, grade));
        EXPECT_DOUBLE_EQ(step.gradeAtA, grade);
    }
    EXPECT_TRUE(testMessages().records().empty());
}

// A file made before the balance was kept gets it from its ledger when the schema is brought up to
// date, and the triggers from then on.
TEST_F(StockBalanceTest, UpgradeBuildsTheBalanceFromTheLedger)
{
    move(kIn, p, kNone, kA, 0, 0, 5, 1);
    move(kVoucher, p, kA, kVoucherDepot, 3, 0, 2, 1);
    for (const TriggerDef& trigger : StockBalanceRepo::table().triggers)
        exec(QStringLiteral("DROP TRIGGER ") + trigger.name);
    exec(QStringLiteral("DROP TABLE product_stock"));
    move(kPurchase, q, kNone, kB, 0, 0, 4, 0);  // written by a build that kept no balance

    ASSERT_TRUE(DBPatch());
    expectKeptEqualsLedger();
    double grade = 0;
    EXPECT_DOUBLE_EQ(3, GetStockQty(kA, p, grade));
    EXPECT_DOUBLE_EQ(4, GetStockQty(kB, q, grade));
    move(kOut, q, kB, kNone, 1, 0, 0, 0);
    EXPECT_DOUBLE_EQ(3, GetStockQty(kB, q, grade));
    expectKeptEqualsLedger();
    EXPECT_TRUE(FindSchemaGap().empty());
}

// A trigger of another text (an earlier build's) is made again and the balance filled anew, so what
// the old trigger missed is counted.
TEST_F(StockBalanceTest, ChangedTriggerIsRemadeAndTheBalanceRefilled)
{
    exec(QStringLiteral("DROP TRIGGER product_move_stock_insert"));
    exec(QStringLiteral("CREATE TRIGGER product_move_stock_insert AFTER INSERT ON product_move BEGIN SELECT 1; END"));
    move(kIn, p, kNone, kA, 0, 0, 5, 0);
    ASSERT_EQ(1u, StockBalanceRepo::differences().size());

    const SchemaGap gap = FindSchemaGap();
    ASSERT_EQ(1u, gap.triggers.size());
    EXPECT_EQ(QStringLiteral("product_move_stock_insert"), gap.triggers.front().second->name);
    ASSERT_TRUE(DBPatch());
    expectKeptEqualsLedger();
    move(kIn, p, kNone, kA, 0, 0, 1, 0);
    double grade = 0;
    EXPECT_DOUBLE_EQ(6, GetStockQty(kA, p, grade));
}

// The check names every place where the balance and the ledger part (a row off, a row missing, a row
// without movements) with both figures; the rebuild brings them together again.
TEST_F(StockBalanceTest, CheckFindsWhatDriftedAndRebuildMendsIt)
{
    move(kIn, p, kNone, kA, 0, 0, 5, 1);
    move(kIn, p, kNone, kB, 0, 0, 2, 0);
    move(kIn, q, kNone, kA, 0, 0, 3, 0);
    exec(QStringLiteral("UPDATE product_stock SET pstock_grade = 4 WHERE prod_code = ? AND pstock_site = 10"), {p});
    exec(QStringLiteral("DELETE FROM product_stock WHERE prod_code = ? AND pstock_site = 11"), {p});
    exec(QStringLiteral("INSERT INTO product_stock (prod_code, pstock_site, pstock_client, pstock_count, pstock_grade)"
                        " VALUES (?, 30, 30, 9, 0)"),
         {q});

    const std::vector<StockBalanceRepo::Difference> found = StockBalanceRepo::differences();
    ASSERT_EQ(3u, found.size());
    const struct {
        qint64 prod;
        StockLocation place;
        double keptCount, keptGrade, countedCount, countedGrade;
    } expected[] = {{p, kA, 5, 4, 5, 1}, {p, kB, 0, 0, 2, 0}, {q, at(30, 30), 9, 0, 0, 0}};
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].prod, found[i].prodCode);
        EXPECT_TRUE(expected[i].place == found[i].place);
        EXPECT_DOUBLE_EQ(expected[i].keptCount, found[i].kept.count);
        EXPECT_DOUBLE_EQ(expected[i].keptGrade, found[i].kept.grade);
        EXPECT_DOUBLE_EQ(expected[i].countedCount, found[i].counted.count);
        EXPECT_DOUBLE_EQ(expected[i].countedGrade, found[i].counted.grade);
    }
    StockBalanceRepo::rebuild();
    expectKeptEqualsLedger();
}

// The maintenance check: says nothing of a balance that agrees; describes each difference, and with
// the rebuild asked makes the balance anew; a check that cannot read says why.
TEST_F(StockBalanceTest, MaintenanceCheckReportsAndRebuilds)
{
    move(kIn, p, kNone, kA, 0, 0, 5, 1);
    StockBalanceCheckResult result = CheckStockBalance(true);
    EXPECT_TRUE(result.equal());
    EXPECT_FALSE(result.rebuilt);

    exec(QStringLiteral("UPDATE product_stock SET pstock_count = 2 WHERE prod_code = ?"), {p});
    result = CheckStockBalance(false);
    EXPECT_EQ(QStringList{QStringLiteral("prod %1 at 10/20: kept 2 + 1, counted 5 + 1").arg(p)}, result.differences);
    EXPECT_FALSE(result.rebuilt);
    EXPECT_EQ(1u, StockBalanceRepo::differences().size()) << "a check without the rebuild changes nothing";

    result = CheckStockBalance(true);
    EXPECT_EQ(1, result.differences.size());
    EXPECT_TRUE(result.rebuilt);
    EXPECT_TRUE(result.failure.isEmpty());
    expectKeptEqualsLedger();

    exec(QStringLiteral("DROP TABLE product_stock"));
    exec(QStringLiteral("DROP TRIGGER product_move_stock_insert"));
    result = CheckStockBalance(true);
    EXPECT_FALSE(result.equal());
    EXPECT_TRUE(result.failure.contains(QStringLiteral("product_stock"))) << result.failure.toStdString();
}

// Checked a goods at a time, the same places differ as in one read of the whole ledger (a row of goods the
// register does not hold among them), and the rebuild mends each part that differs and leaves the others.
TEST_F(StockBalanceTest, CheckInPartsFindsAndMendsWhatTheWholeCheckDoes)
{
    move(kIn, p, kNone, kA, 0, 0, 5, 1);
    move(kIn, q, kNone, kA, 0, 0, 3, 0);
    move(kIn, q, kNone, kB, 0, 0, 2, 0);
    exec(QStringLiteral("UPDATE product_stock SET pstock_count = 9 WHERE prod_code = ?"), {p});
    exec(QStringLiteral("INSERT INTO product_stock (prod_code, pstock_site, pstock_client, pstock_count, pstock_grade)"
                        " VALUES (0, 30, 30, 7, 0)"));
    const StockBalanceCheckResult whole = CheckStockBalance(false, 1000000);
    ASSERT_EQ(2, whole.differences.size()) << qPrintable(whole.differences.join(QLatin1Char('\n')));
    ASSERT_EQ(3u, StockBalanceRepo::codeParts(1).size()) << "the built-in goods, p and q";
    EXPECT_EQ(whole.differences, CheckStockBalance(false, 1).differences);

    const qint64 rowOfQ =
        DBGetValue(QStringLiteral("SELECT rowid FROM product_stock WHERE prod_code = ? AND pstock_site = 11"), {q}).toLongLong();
    const StockBalanceCheckResult mended = CheckStockBalance(true, 1);
    EXPECT_TRUE(mended.rebuilt);
    EXPECT_TRUE(mended.failure.isEmpty()) << mended.failure.toStdString();
    expectKeptEqualsLedger();
    EXPECT_EQ(0, DBGetCount(QStringLiteral("product_stock"), QStringLiteral("prod_code = 0")));
    EXPECT_EQ(
        rowOfQ,
        DBGetValue(QStringLiteral("SELECT rowid FROM product_stock WHERE prod_code = ? AND pstock_site = 11"), {q}).toLongLong())
        << "the part that agreed is not written";
}

// A process killed in the middle of its saves leaves ledger and balance together: each save's trigger
// writes are in the save's transaction, which the next opening of the file finishes or undoes whole.
TEST_F(StockBalanceTest, KilledWriterNeverLeavesBalanceAndLedgerApart)
{
    const qint64 firstProduct = p;
    const qint64 secondProduct = q;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const qint32 before = DBGetCount(QStringLiteral("product_move"), QString());
        DBTerminate();
        // The writer: saves (each a movement, its log row and the balance in one transaction) as fast as
        // it can, killed after a few saves at whatever point of the next one it has reached.
        const int saves = 5 + 3 * round;
        ASSERT_TRUE(KillWriterAfter(dbPath(), saves, [&](int i) {
            MovementRow row = MovementBuilder(i % 2 ? firstProduct : secondProduct)
                                  .kind(i % 3 ? kIn : kVoucher)
                                  .from(10, 20)
                                  .to(i % 5 ? 11 : 2, i % 5 ? 20 : 7)
                                  .counts(1, 0, 2, i % 2)
                                  .row();
            row.pmove_date_access = QStringLiteral("2024-01-01");
            return SaveMovement(row, UpdateModeNew).saved;
        })) << "the writer stopped early or was not killed";

        ASSERT_TRUE(DBConnect(dbPath(), QString()));
        EXPECT_GE(DBGetCount(QStringLiteral("product_move"), QString()), before + saves);
        expectKeptEqualsLedger();
    }
}

}  // namespace
