// The stock rule: stock on hand of a product at a location, derived from the whole ledger by kind, with
// the voucher depot's pairing; and the location type that keeps site and client apart.
#include <gtest/gtest.h>

#include <type_traits>

#include "core/AppState.h"
#include "db/modMDB_Func.h"
#include "movements/repo/MovementRepo.h"
#include "movements/repo/StockBalanceRepo.h"
#include "movements/rows/MovementKind.h"
#include "movements/rows/StockLocation.h"
#include "movements/rules/StockRule.h"
#include "support/DbFixture.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"

namespace {

using namespace MovementKind;

// A location is made from a site code and a client code in that order, and from nothing else.
static_assert(std::is_constructible_v<StockLocation, SiteCode, ClientCode>);
static_assert(!std::is_constructible_v<StockLocation, ClientCode, SiteCode>);
static_assert(!std::is_constructible_v<StockLocation, qint64, qint64>);
static_assert(!std::is_convertible_v<qint64, SiteCode>);

constexpr StockLocation at(qint64 site, qint64 client)
{
    return StockLocation(SiteCode(site), ClientCode(client));
}

const StockLocation kSite = at(10, 20);
const StockLocation kNone = StockLocation::none();

/// One movement of a case: kind, source, destination, leaving count and grade, arriving count and grade.
struct Move {
    QString kind;
    StockLocation from;
    StockLocation to;
    double outCount, outGrade, inCount, inGrade;
};

struct Case {
    const char* name;
    std::vector<Move> moves;
    StockLocation asked;
    double result;
    double grade;
};

class StockRuleTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        product = ProductBuilder().insert();
        other = ProductBuilder().insert();
    }
    qint64 product = 0;
    qint64 other = 0;
};

TEST_F(StockRuleTest, StockByKindAndLocation)
{
    const Case cases[] = {
        {"never moved", {}, kSite, 0, 0},
        {"stock-in less a stock-out", {{kIn, kNone, kSite, 0, 0, 5, 1}, {kOut, kSite, kNone, 2, 0, 0, 0}}, kSite, 4, 1},
        {"voucher to the depot: the source loses the leaving count",
         {{kVoucher, kSite, kVoucherDepot, 10, 0, 9, 1}},
         kSite,
         -10,
         0},
        {"voucher to the depot (2, 7): it gains the arriving count and grade",
         {{kVoucher, kSite, kVoucherDepot, 10, 0, 9, 1}},
         kVoucherDepot,
         10,
         1},
        {"voucher to (2, 2): it gains the leaving count and grade", {{kVoucher, kSite, at(2, 2), 10, 0, 9, 1}}, at(2, 2), 10, 0},
        {"purchase less a larger sale is negative",
         {{kPurchase, kNone, kSite, 0, 0, 3, 0}, {kSale, kSite, kNone, 5, 0, 0, 0}},
         kSite,
         -2,
         0},
        {"ordinary rows leave nothing at (1, 1)",
         {{kIn, kNone, kSite, 4, 0, 5, 1},
          {kOut, kSite, kNone, 2, 1, 2, 1},
          {kPurchase, kNone, kSite, 3, 0, 3, 0},
          {kSale, kSite, kNone, 1, 0, 1, 0}},
         kNone,
         0,
         0},
        {"arrivals at (1, 1) by a stock-in count there", {{kIn, kSite, kNone, 7, 0, 3, 1}}, kNone, 4, 1},
        {"another site or client of the same site does not count",
         {{kIn, kNone, at(10, 21), 0, 0, 5, 0}, {kIn, kNone, at(11, 20), 0, 0, 5, 0}},
         kSite,
         0,
         0},
        {"a stock-in's source and a stock-out's destination do not count",
         {{kIn, kSite, at(3, 3), 9, 9, 1, 0}, {kOut, at(3, 3), kSite, 1, 0, 9, 9}},
         kSite,
         0,
         0},
        {"a row of no known kind does not count",
         {{QString(), kNone, kSite, 0, 0, 5, 0}, {QStringLiteral("기타"), kSite, kNone, 5, 0, 0, 0}},
         kSite,
         0,
         0},
        {"fractional counts and grades add up", {{kIn, kNone, kSite, 0, 0, 2.5, 0.5}}, kSite, 3, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM product_move WHERE pmove_code > 1"));
        for (const Move& m : c.moves) {
            MovementBuilder(product)
                .kind(m.kind)
                .from(m.from.site(), m.from.client())
                .to(m.to.site(), m.to.client())
                .counts(m.outCount, m.outGrade, m.inCount, m.inGrade)
                .insert();
        }
        // The same movements of another product never count.
        for (const Move& m : c.moves) {
            MovementBuilder(other)
                .kind(m.kind)
                .from(m.from.site(), m.from.client())
                .to(m.to.site(), m.to.client())
                .counts(50, 50, 50, 50)
                .insert();
        }
        double grade = -1;
        EXPECT_EQ(c.result, GetStockQty(c.asked, product, grade));
        EXPECT_EQ(c.grade, grade);
    }
    EXPECT_TRUE(testMessages().records().empty());
}

// The rule reads every row, the built-in row 1 included (it carries no real product or place).
TEST_F(StockRuleTest, BuiltInRowIsNotLeftOut)
{
    exec(QStringLiteral("UPDATE product_move SET pmove_check = ?, prod_code = ?, pmove_in_site = 10, pmove_in_client = 20,"
                        " pmove_in_count = 1 WHERE pmove_code = 1"),
         {kIn, product});
    double grade = -1;
    EXPECT_EQ(1.0, GetStockQty(kSite, product, grade));
    EXPECT_EQ(0.0, grade);
}

// A failing query shows the query box and answers 0, leaving the caller's grade as it was.
TEST_F(StockRuleTest, FailingQueryAnswersZero)
{
    g_sAppTitle = QStringLiteral("장비자재관리");
    exec(QStringLiteral("DROP TABLE product_stock"));
    double grade = 99;
    EXPECT_EQ(0.0, GetStockQty(kSite, product, grade));
    EXPECT_EQ(99.0, grade);
    ASSERT_EQ(1, testMessages().boxTexts().size());
    EXPECT_TRUE(testMessages().lastBox().text.startsWith(QStringLiteral("Jet Data Base Engine의 식을 확인하세요.\r")));
    EXPECT_EQ(QStringLiteral("Query"), testMessages().lastBox().title);
    AppState::reset();
}

QString planOf(const BoundStatement& statement)
{
    Recordset rs;
    EXPECT_GT(DBOpenRecordset(rs, QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, statement.values), 0);
    QStringList details;
    for (; !rs.eof(); rs.moveNext())
        details.append(rs.field("detail").toString());
    return details.join(QLatin1Char('\n'));
}

// The rule reads one row of the kept balance, by its unique index, however long the history.
TEST_F(StockRuleTest, RuleSeeksOneBalanceRow)
{
    const QString plan = planOf(MovementRepo::stockAtStatement(kSite, product));
    EXPECT_EQ(1, plan.count(QLatin1String("SEARCH product_stock USING INDEX product_stock_place ("
                                          "prod_code=? AND pstock_site=? AND pstock_client=?)")))
        << plan.toStdString();
    EXPECT_FALSE(plan.contains(QLatin1String("product_move"))) << plan.toStdString();
}

// Each part of the recount finds its rows through an index on the product and the location.
TEST_F(StockRuleTest, EveryPartOfTheRecountSeeksByIndex)
{
    const QString plan = planOf(StockBalanceRepo::recountStatement(kSite, product));
    EXPECT_EQ(2, plan.count(QLatin1String("USING COVERING INDEX product_move_in_stock "))) << plan.toStdString();
    EXPECT_EQ(1, plan.count(QLatin1String("USING COVERING INDEX product_move_out_stock "))) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QLatin1String("SCAN product_move"))) << plan.toStdString();
    EXPECT_EQ(3, plan.count(QLatin1String("(prod_code=? AND pmove_"))) << plan.toStdString();
}

}  // namespace
