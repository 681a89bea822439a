// The usage-fee settlement of a location and month: the fill of the deliveries, the first-in, first-out
// walk of the moves out, the days and fees, the options of the statement and of the settlement summary,
// and the failure of each reading step.
#include <gtest/gtest.h>

#include "SettlementFixture.h"
#include "calc/rules/SettlementEngine.h"
#include "db/modMDB_Func.h"
#include "support/ScriptedMessageService.h"

namespace {

using namespace MovementKind;

// The fields are basis, month price, day price and fee end. The price the basis does not use is 0,
// and the empty fee end puts no limit on the count of days.
const Terms kMonthly30000{QStringLiteral("월당"), 30000, 0, {}};
const Terms kDaily1000{QStringLiteral("일당"), 0, 1000, {}};

// The location comes last because nearly all the cases settle kSite. The default class choice is
// the one that puts no class filter on the goods.
SettlementParams Statement(int year, int month, bool bSum = false, const QString& classes = QStringLiteral("모두보기"),
                           StockLocation at = kSite)
{
    return SettlementParams::statement(at, year, month, classes, bSum);
}

class SettlementEngineTest : public SettlementFixture {};

// The move out takes 4 of the 10 units on 05-20, so the delivery becomes a returned row of 4 and
// an open row of 6. The first counts 20 days with both ends included and costs 4 × 30000 = 120000;
// the open rest costs 6 × 30000 = 180000. The second goods is charged by the day from 05-10 to its
// fee end 05-25: 16 days × 3 units × 1000 = 48000. A fee end is no return, so that row's return
// date stays empty.
TEST_F(SettlementEngineTest, WorkedExampleOfMay2010)
{
    const qint64 a = goods(QStringLiteral("강관 비계"));
    const qint64 b = goods(QStringLiteral("발전기"));
    stockIn(a, kSite, QStringLiteral("2010-05-01"), 10, kMonthly30000);
    stockOut(a, kSite, QStringLiteral("2010-05-20"), 4);
    stockIn(b, kSite, QStringLiteral("2010-05-10"), 3, {QStringLiteral("일당"), 0, 1000, QStringLiteral("2010-05-25")});

    const SettlementRun run = RunSettlement(Statement(2010, 5));
    ASSERT_TRUE(run.ok());
    // This stops the test on a wrong row count, because the checks below index rows 0 to 2
    // directly.
    ASSERT_EQ(3u, run.rows.size());
    const std::vector<Batch> expected{{a, 4, QStringLiteral("2010-05-01"), QStringLiteral("2010-05-20")},
                                      {a, 6, QStringLiteral("2010-05-01"), QString()},
                                      {b, 3, QStringLiteral("2010-05-10"), QString()}};
    EXPECT_EQ(expected, Batches(run.rows));
    EXPECT_EQ(20, run.rows[0].used_days);
    EXPECT_EQ(120000, run.rows[0].fee());
    EXPECT_EQ(30, run.rows[1].used_days);
    EXPECT_EQ(180000, run.rows[1].fee());
    EXPECT_EQ(16, run.rows[2].used_days);
    EXPECT_EQ(48000, run.rows[2].fee());
    // The goods fields travel with every row, the split copy included.
    EXPECT_EQ(QStringLiteral("강관 비계 규격"), run.rows[1].prod_stand);
    EXPECT_EQ(QStringLiteral("소형장비"), run.rows[1].prod_classname);
}

// Two open batches of one goods (2 units from 05-03, 1 unit from 05-06) and one move out.
TEST_F(SettlementEngineTest, MovesOutCloseOpenBatchesFirstInFirstOut)
{
    struct Case {
        const char* name;
        QString date;
        double quantity;
        std::vector<std::tuple<double, QString, QString>> batches;  // quantity, start, return
    };
    const QString d3 = QStringLiteral("2010-05-03");
    const QString d6 = QStringLiteral("2010-05-06");
    const QString d10 = QStringLiteral("2010-05-10");
    // The allocation looks at start dates as well as at quantities. In the split case 1 of the
    // first 2 units leaves, so that batch becomes 1 returned and 1 open with the same start, and
    // the open part stays ahead of the 05-06 batch. In the last case 3 units leave on 05-04: two
    // close the first batch, and the third finds only a batch that starts later, which stays open.
    const Case cases[] = {
        {"equal to the first batch closes it", d10, 2, {{2, d3, d10}, {1, d6, {}}}},
        {"smaller splits the first batch, its open rest right after it", d10, 1, {{1, d3, d10}, {1, d3, {}}, {1, d6, {}}}},
        {"larger closes both in order", d10, 3, {{2, d3, d10}, {1, d6, d10}}},
        {"larger than all open batches drops the rest", d10, 5, {{2, d3, d10}, {1, d6, d10}}},
        {"dated before every start closes nothing", QStringLiteral("2010-05-02"), 3, {{2, d3, {}}, {1, d6, {}}}},
        {"dated before the second start closes the first only", QStringLiteral("2010-05-04"), 3,
         {{2, d3, QStringLiteral("2010-05-04")}, {1, d6, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Moves written by the case before would otherwise mix into this run. The goods are not
        // deleted: each pass inserts new ones, so the expected rows must use the code returned in
        // the same pass.
        exec(QStringLiteral("DELETE FROM product_move WHERE pmove_code > 1"));
        const qint64 prod = goods(QStringLiteral("동바리"));
        stockIn(prod, kSite, d3, 2, kMonthly30000);
        stockIn(prod, kSite, d6, 1, kMonthly30000);
        stockOut(prod, kSite, c.date, c.quantity);
        // A move out of other goods, and a sale, close nothing of these.
        const qint64 other = goods(QStringLiteral("다른 물품"));
        // These 9 units leave on the start day of the first batch, enough to close both batches if
        // the goods code were ignored. Goods with a move out but no delivery add no row of their
        // own either.
        stockOut(other, kSite, d3, 9);
        // The sale takes 2 units from the same location on 05-03. If it counted as a move out, it
        // would close the first batch on its start day, ahead of the stock-out under test.
        move(kSale, prod, kSite, StockLocation::none(), d3, 2, 0, 0, 0);

        const SettlementRun run = RunSettlement(Statement(2010, 5));
        ASSERT_TRUE(run.ok());
        // The table leaves out the goods code because it is known only once the goods are
        // inserted, so the expected batches are put together here.
        std::vector<Batch> expected;
        for (const auto& [q, start, returned] : c.batches)
            expected.push_back({prod, q, start, returned});
        EXPECT_EQ(expected, Batches(run.rows));
    }
}

// A stock-in of 2 and a voucher of 3 reach the site. With the same day and terms they form one
// batch of 5; a difference in month price, basis, fee end or day keeps them apart as 2 and 3,
// since days or fees could then differ.
TEST_F(SettlementEngineTest, DeliveriesWithEqualTermsOnOneDayMakeOneBatch)
{
    struct Case {
        const char* name;
        Terms voucherTerms;
        QString voucherDate;
        std::vector<double> quantities;
    };
    const QString day = QStringLiteral("2010-05-03");
    // Each case after the first changes a single thing. "Other basis", for example, keeps the
    // month price of 30000 though a daily basis does not use it, so the basis alone must keep the
    // batches apart.
    const Case cases[] = {
        {"stock-in and voucher with equal terms", kMonthly30000, day, {5}},
        {"other month price", {QStringLiteral("월당"), 25000, 0, {}}, day, {2, 3}},
        {"other basis", {QStringLiteral("일당"), 30000, 0, {}}, day, {2, 3}},
        {"other fee end", {QStringLiteral("월당"), 30000, 0, QStringLiteral("2010-05-20")}, day, {2, 3}},
        {"other day", kMonthly30000, QStringLiteral("2010-05-04"), {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM product_move WHERE pmove_code > 1"));
        const qint64 prod = goods(QStringLiteral("안전망"));
        stockIn(prod, kSite, day, 2, kMonthly30000);
        // The voucher comes from another location and has kSite as its destination, so it counts
        // here as a delivery with its sent count of 3.
        voucher(prod, kOtherSite, kSite, c.voucherDate, 3, c.voucherTerms);
        const SettlementRun run = RunSettlement(Statement(2010, 5));
        std::vector<double> quantities;
        for (const SettlementRow& r : run.rows)
            quantities.push_back(r.quantity);
        EXPECT_EQ(c.quantities, quantities);
    }
}

TEST_F(SettlementEngineTest, PurchaseEntersWithQuantityZero)
{
    const qint64 prod = goods(QStringLiteral("양수기"));
    // The purchase records 4 units received, yet its batch must hold 0: the row is listed but
    // carries no quantity to charge.
    move(kPurchase, prod, StockLocation::none(), kSite, QStringLiteral("2010-05-03"), 0, 0, 4, 0, kMonthly30000);
    const qint64 added = goods(QStringLiteral("양수기 2"));
    stockIn(added, kSite, QStringLiteral("2010-05-03"), 2, kMonthly30000);
    // This purchase has the day and terms of the stock-in before it, so the two share one batch.
    // Its quantity is 2 + 0 = 2, not 6.
    move(kPurchase, added, StockLocation::none(), kSite, QStringLiteral("2010-05-03"), 0, 0, 4, 0, kMonthly30000);

    const SettlementRun run = RunSettlement(Statement(2010, 5));
    const std::vector<Batch> expected{{prod, 0, QStringLiteral("2010-05-03"), {}}, {added, 2, QStringLiteral("2010-05-03"), {}}};
    EXPECT_EQ(expected, Batches(run.rows));
    // The batch is open from 05-03 and so long enough for the month price, but 0 × 30000 gives 0.
    EXPECT_EQ(0, run.rows[0].fee());
}

// A voucher item counts at its destination its received counts at the depot (2, 7), where the voucher
// entry fills them, and its sent counts everywhere else; from its source its sent counts.
TEST_F(SettlementEngineTest, VoucherCountsAsTheVoucherEntryWritesIt)
{
    struct Case {
        const char* name;
        StockLocation to;
        double quantity;
    };
    // The voucher sends 5 in all three cases. At (2, 7) it records 3 received and a second count
    // of 1, so 3 + 1 = 4 counts; at the other two destinations the received counts are 0 and the 5
    // sent count.
    const Case cases[] = {
        {"into the depot (2, 7): received count and second count", kVoucherDepot, 4},
        {"into the depot pairing (2, 2): sent counts", At(2, 2), 5},
        {"into a site: sent counts", kSite, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM product_move WHERE pmove_code > 1"));
        const qint64 prod = goods(QStringLiteral("거푸집"));
        // The counts go through move() because voucher() writes 0 as the second received count and
        // could not set up the 3 + 1 of the depot case.
        move(kVoucher, prod, kOtherSite, c.to, QStringLiteral("2010-05-03"), 5, 0, c.to == kVoucherDepot ? 3 : 0,
             c.to == kVoucherDepot ? 1 : 0, kMonthly30000);
        // The run settles the voucher's destination, so the same kind of move is seen as a
        // delivery at each of the three locations.
        const SettlementRun run = RunSettlement(Statement(2010, 5, false, QStringLiteral("모두보기"), c.to));
        ASSERT_EQ(1u, run.rows.size());
        EXPECT_EQ(c.quantity, run.rows[0].quantity);
    }
    // From its source a voucher takes back its sent counts.
    exec(QStringLiteral("DELETE FROM product_move WHERE pmove_code > 1"));
    const qint64 prod = goods(QStringLiteral("거푸집 2"));
    stockIn(prod, kSite, QStringLiteral("2010-05-03"), 5, kMonthly30000);
    // Seen from kSite this voucher is a move out. It closes 2 of the 5 units on 05-09 and leaves
    // an open batch of 3 with the old start.
    voucher(prod, kSite, kVoucherDepot, QStringLiteral("2010-05-09"), 2, kMonthly30000, 2);
    const SettlementRun run = RunSettlement(Statement(2010, 5));
    const std::vector<Batch> expected{{prod, 2, QStringLiteral("2010-05-03"), QStringLiteral("2010-05-09")},
                                      {prod, 3, QStringLiteral("2010-05-03"), {}}};
    EXPECT_EQ(expected, Batches(run.rows));
}

// The fee step is called alone on a row built by hand, so neither the ledger nor the allocation of
// returns has a part in the result.
TEST_F(SettlementEngineTest, DaysAndFeesOfTheMonth)
{
    struct Case {
        const char* name;
        int year, month;
        QString start, returned, feeEnd, basis;
        int days;
        // An empty value differs from 0: an unknown basis yields no fee at all, while "미적용" and an
        // empty basis yield a fee of 0.
        std::optional<double> fee;  // quantity 2, month price 30000, day price 1000
    };
    // Days count both ends and are cut to the settled month. From 05-02 to 05-30 is 29 days, so
    // the daily fee is 2 × 1000 × 29 = 58000. A full month counts 30 whatever its length, February
    // included. A monthly basis gives nothing at 4 days and the full 2 × 30000 = 60000 from 5 days
    // on, with no share in between. For the batch of 02-20 returned on 03-10, March counts from
    // 03-01, which makes 10 days and 20000.
    const Case cases[] = {
        {"whole February 2010 counts 30", 2010, 2, "2010-02-01", "", "", "일당", 30, 60000},
        {"whole February 2012 counts 30", 2012, 2, "2012-02-01", "", "", "일당", 30, 60000},
        {"whole 31-day month counts 30", 2010, 5, "2010-05-01", "", "", "일당", 30, 60000},
        {"the 2nd to the 31st counts 30", 2010, 5, "2010-05-02", "", "", "일당", 30, 60000},
        {"the 2nd to the 30th counts 29", 2010, 5, "2010-05-02", "2010-05-30", "", "일당", 29, 58000},
        {"monthly at 4 days is 0", 2010, 5, "2010-05-01", "2010-05-04", "", "월당", 4, 0.0},
        {"monthly at 5 days is the month price", 2010, 5, "2010-05-01", "2010-05-05", "", "월당", 5, 60000},
        {"a fee end before the month: 0", 2010, 5, "2010-05-01", "", "2010-04-30", "일당", 0, 0.0},
        {"a fee end before the start: 0, never negative", 2010, 5, "2010-05-20", "", "2010-05-10", "일당", 0, 0.0},
        {"a fee end ends the count", 2010, 5, "2010-05-10", "", "2010-05-25", "일당", 16, 32000},
        {"not charged still counts its days", 2010, 5, "2010-05-11", "", "", "미적용", 21, 0.0},
        {"no basis", 2010, 5, "2010-05-11", "", "", "", 21, 0.0},
        {"an unknown basis leaves the fee empty", 2010, 5, "2010-05-11", "", "", "주당", 21, std::nullopt},
        {"no start date counts from the first", 2010, 5, "", "2010-05-10", "", "일당", 10, 20000},
        {"a batch from February returned in March counts March only", 2011, 3, "2011-02-20", "2011-03-10", "", "일당", 10, 20000},
        {"from February, 2 days in March: no second month price", 2011, 3, "2011-02-20", "2011-03-02", "", "월당", 2, 0.0},
        {"from January, open: the whole month", 2011, 3, "2011-01-10", "", "", "월당", 30, 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettlementRow row;
        row.quantity = 2;
        // Both prices are filled in whatever the basis, so the fee shows which of them the basis
        // picked.
        row.pmove_price_month = 30000;
        row.pmove_price_day = 1000;
        row.pmove_price_md = c.basis;
        row.pmove_date_in = c.start;
        row.return_date = c.returned;
        row.pmove_date_end = c.feeEnd;
        std::vector<SettlementRow> rows{row};
        // The step writes the days and the fee into the rows it is given, so the results are read
        // back from the same vector.
        CalcUsageFees(Statement(c.year, c.month), rows);
        // The days are checked apart from the fee because they are filled in even where the fee is
        // 0 or empty, as in the case of the unknown basis with 21 days.
        EXPECT_EQ(c.days, rows[0].used_days);
        EXPECT_EQ(c.fee, rows[0].fee_amount);
    }
}

// With the cumulative switch the deliveries run from January; batches that left before the month drop
// out, and a batch from an earlier month counts the month's days only.
TEST_F(SettlementEngineTest, CumulativeSwitchWidensTheDeliveries)
{
    const qint64 jan = goods(QStringLiteral("1월 투입"));
    const qint64 feb = goods(QStringLiteral("2월 투입"));
    const qint64 gone = goods(QStringLiteral("2월 반출"));
    const qint64 lastYear = goods(QStringLiteral("작년 투입"));
    const qint64 march = goods(QStringLiteral("3월 투입"));
    stockIn(jan, kSite, QStringLiteral("2011-01-10"), 10, kMonthly30000);
    stockIn(feb, kSite, QStringLiteral("2011-02-20"), 4, kDaily1000);
    stockOut(feb, kSite, QStringLiteral("2011-03-10"), 4);
    stockIn(gone, kSite, QStringLiteral("2011-01-15"), 3, kMonthly30000);
    // This return closes the whole January batch in February. The cumulative run reads the
    // delivery but must leave the closed batch out, as no day of it falls in March.
    stockOut(gone, kSite, QStringLiteral("2011-02-05"), 3);
    // December 2010 lies before the January where the cumulative deliveries begin, so this open
    // batch appears in neither run.
    stockIn(lastYear, kSite, QStringLiteral("2010-12-01"), 1, kMonthly30000);
    stockIn(march, kSite, QStringLiteral("2011-03-05"), 1, kDaily1000);
    // This delivery comes after the end of March. It has the same goods and terms as the one
    // before it, so a missing upper limit would show as an extra batch.
    stockIn(march, kSite, QStringLiteral("2011-04-01"), 1, kDaily1000);

    const SettlementRun month = RunSettlement(Statement(2011, 3, false));
    // The second pair of parentheses keeps the commas inside the braces from being read as
    // separate macro arguments.
    EXPECT_EQ((std::vector<Batch>{{march, 1, QStringLiteral("2011-03-05"), {}}}), Batches(month.rows));

    const SettlementRun sum = RunSettlement(Statement(2011, 3, true));
    const std::vector<Batch> expected{{jan, 10, QStringLiteral("2011-01-10"), {}},
                                      {feb, 4, QStringLiteral("2011-02-20"), QStringLiteral("2011-03-10")},
                                      {march, 1, QStringLiteral("2011-03-05"), {}}};
    ASSERT_EQ(expected, Batches(sum.rows));
    // The January batch is still open and is charged for March alone: 30 days and one month price,
    // 10 × 30000 = 300000. The batch of 4 returned on 03-10 counts 10 days, so 4 × 1000 × 10 =
    // 40000.
    EXPECT_EQ(30, sum.rows[0].used_days);
    EXPECT_EQ(300000, sum.rows[0].fee());
    EXPECT_EQ(10, sum.rows[1].used_days);
    EXPECT_EQ(40000, sum.rows[1].fee());
}

TEST_F(SettlementEngineTest, ClassFilterMatchesExactNames)
{
    const qint64 material = goods(QStringLiteral("합판"), QStringLiteral("자 재"));
    const qint64 small = goods(QStringLiteral("드릴"), QStringLiteral("소형장비"));
    const qint64 heavy = goods(QStringLiteral("굴착기"), QStringLiteral("중장비"));
    for (const qint64 prod : {material, small, heavy})
        stockIn(prod, kSite, QStringLiteral("2010-05-03"), 1, kMonthly30000);
    struct Case {
        QString filter;
        std::vector<qint64> goods;
    };
    // A choice can hold several names with the separator ', ' and its quotes between them; names
    // no goods carries, such as "시험기구", add nothing. The match is exact, so "자재" without the space
    // does not find "자 재". The last text finds nothing, although its condition taken as SQL would
    // be true for all goods.
    const Case cases[] = {
        {QStringLiteral("모두보기"), {material, small, heavy}},
        {QStringLiteral("자 재"), {material}},
        {QStringLiteral("자재"), {}},
        {QStringLiteral("소형장비', '시험기구', '중장비', '측량기"), {small, heavy}},
        {QStringLiteral("자 재' OR '1'='1"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        const SettlementRun run = RunSettlement(Statement(2010, 5, false, c.filter));
        std::vector<qint64> found;
        for (const SettlementRow& r : run.rows)
            found.push_back(r.prod_code);
        // The order counts too: the goods must come out in the order in which they were entered.
        EXPECT_EQ(c.goods, found);
    }
}

// The settlement summary's run: every delivery up to the month's end, marked goods only, a move out
// without a date closing at the batch's start, every batch returned outside the month dropped.
TEST_F(SettlementEngineTest, SummaryOptions)
{
    const qint64 a = goods(QStringLiteral("A"));
    const qint64 b = goods(QStringLiteral("B"));
    const qint64 unmarked = goods(QStringLiteral("표시 없음"), QStringLiteral("소형장비"), false);
    const qint64 onFirst = goods(QStringLiteral("1일 반출"));
    const qint64 undated = goods(QStringLiteral("날짜 없는 반출"));
    stockIn(a, kSite, QStringLiteral("2011-01-10"), 10, kMonthly30000);
    stockOut(a, kSite, QStringLiteral("2011-02-05"), 3);
    stockIn(b, kSite, QStringLiteral("2011-02-20"), 4, kDaily1000);
    stockOut(b, kSite, QStringLiteral("2011-03-10"), 4);
    stockIn(unmarked, kSite, QStringLiteral("2011-03-02"), 1, kMonthly30000);
    // The delivery dates from the year before, so it shows that the summary does not begin in
    // January as the cumulative statement does. Its return on 03-01 is the first day of the month,
    // which still counts as inside and gives one day.
    stockIn(onFirst, kSite, QStringLiteral("2010-06-01"), 1, kDaily1000);
    stockOut(onFirst, kSite, QStringLiteral("2011-03-01"), 1);
    stockIn(undated, kSite, QStringLiteral("2010-07-01"), 1, kDaily1000);
    stockIn(undated, kSite, QStringLiteral("2011-03-15"), 1, kDaily1000);
    // The 2 undated units close both batches, each on its own start day. The batch of 2010-07-01
    // is then returned outside March and drops out; the one of 2011-03-15 stays with one day.
    stockOut(undated, kSite, QString(), 2);

    const SettlementRun run = RunSettlement(SettlementParams::summary(kSite, 2011, 3, {}));
    ASSERT_TRUE(run.ok());
    const std::vector<Batch> expected{{a, 7, QStringLiteral("2011-01-10"), {}},
                                      {b, 4, QStringLiteral("2011-02-20"), QStringLiteral("2011-03-10")},
                                      {onFirst, 1, QStringLiteral("2010-06-01"), QStringLiteral("2011-03-01")},
                                      {undated, 1, QStringLiteral("2011-03-15"), QStringLiteral("2011-03-15")}};
    ASSERT_EQ(expected, Batches(run.rows));
    EXPECT_EQ(210000, run.rows[0].fee());
    EXPECT_EQ(10, run.rows[1].used_days);
    EXPECT_EQ(40000, run.rows[1].fee());
    EXPECT_EQ(1, run.rows[2].used_days);
    EXPECT_EQ(1, run.rows[3].used_days);

    // The class choice "장비" of the summary.
    const SettlementRun heavy = RunSettlement(SettlementParams::summary(kSite, 2011, 3, {QStringLiteral("중장비")}));
    // The goods of this test have the fixture's default class, "소형장비", so a choice of "중장비" alone
    // leaves none, while the empty list above let all classes through.
    EXPECT_TRUE(heavy.rows.empty());
}

// Rows come from deliveries. The May stock-out has nothing to close, because the delivery before
// it went to another site and the next one here falls in June, after the settled month.
TEST_F(SettlementEngineTest, NoDeliveryGivesNoRowsWhateverLeaves)
{
    const qint64 prod = goods(QStringLiteral("비계"));
    stockIn(prod, kOtherSite, QStringLiteral("2010-05-01"), 5, kMonthly30000);
    stockOut(prod, kSite, QStringLiteral("2010-05-10"), 5);
    stockIn(prod, kSite, QStringLiteral("2010-06-01"), 5, kMonthly30000);
    EXPECT_TRUE(RunSettlement(Statement(2010, 5)).rows.empty());
}

// A failing read stops the run: no rows, the failure handed out, nothing shown by the engine; each step
// on its own leaves the list as it found it.
TEST_F(SettlementEngineTest, FailingReadHandsOutNoRows)
{
    const qint64 prod = goods(QStringLiteral("비계"));
    stockIn(prod, kSite, QStringLiteral("2010-05-01"), 5, kMonthly30000);
    stockOut(prod, kSite, QStringLiteral("2010-05-10"), 2);
    // When the departures fail, the deliveries have already been read from the real ledger. The
    // empty result then shows that a run stopped halfway also throws away the rows it had filled.
    for (const FailingSource::Step step : {FailingSource::Step::Deliveries, FailingSource::Step::Departures}) {
        FailingSource source(step);
        const SettlementRun run = RunSettlement(Statement(2010, 5), source);
        EXPECT_FALSE(run.ok());
        EXPECT_TRUE(run.rows.empty());
        // The row repeats the delivery in the ledger, so each step has something it could change:
        // the stock-out of 2 would split these 5 units into 2 and 3 if the read went through.
        std::vector<SettlementRow> rows(1);
        rows[0].prod_code = prod;
        rows[0].quantity = 5;
        rows[0].pmove_date_in = QStringLiteral("2010-05-01");
        const std::vector<Batch> before = Batches(rows);
        // Called directly, the steps throw; it is RunSettlement that turns the error into a failed
        // run. Each step is called only with the source that fails for it.
        EXPECT_THROW(step == FailingSource::Step::Deliveries ? FillShipmentRows(Statement(2010, 5), rows, source)
                                                             : AllocateReturns(Statement(2010, 5), rows, source),
                     AppError);
        EXPECT_EQ(before, Batches(rows));
    }
    // The database's own failure.
    exec(QStringLiteral("DROP TABLE product"));
    const SettlementRun run = RunSettlement(Statement(2010, 5));
    EXPECT_FALSE(run.ok());
    EXPECT_TRUE(run.rows.empty());
    // This covers the runs above as well: the failure is handed back in the run, and telling the
    // user is left to the caller.
    EXPECT_TRUE(testMessages().records().empty());
}

// The last day follows the calendar, so February ends on the 29th in 2024 and on the 28th in 2023.
// A month outside 1 to 12 becomes December of the same year: 13 does not run on into January 2011,
// nor 0 back into 2009.
TEST(MonthWindowTest, AnyYearAsItself)
{
    struct Case {
        int year, month;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {1989, 2, "1989-02-01", "1989-02-28"},
        {2024, 2, "2024-02-01", "2024-02-29"},
        {2023, 2, "2023-02-01", "2023-02-28"},
        {2047, 12, "2047-12-01", "2047-12-31"},
        {2010, 13, "2010-12-01", "2010-12-31"},
        {2010, 0, "2010-12-01", "2010-12-31"},
    };
    for (const Case& c : cases) {
        const Calc::MonthWindow w = Calc::MonthWindow::of(c.year, c.month);
        EXPECT_EQ(QString::fromLatin1(c.first), w.firstDay);
        EXPECT_EQ(QString::fromLatin1(c.last), w.lastDay);
    }
}

// A value is read as far as it starts with a number, so "12abc" gives 12, while null, empty and
// purely alphabetic values give 0 and no error.
TEST(CalcBasicsTest, NumbersAndClassFilters)
{
    EXPECT_EQ(0, Calc::NumberOf(QVariant()));
    EXPECT_EQ(0, Calc::NumberOf(QString()));
    EXPECT_EQ(12, Calc::NumberOf(QStringLiteral("12abc")));
    EXPECT_EQ(-3.5, Calc::NumberOf(QStringLiteral(" -3.5 ")));
    EXPECT_EQ(0, Calc::NumberOf(QStringLiteral("abc")));
    // The value is larger than 32 bits can hold, so a conversion by way of int would change it.
    EXPECT_EQ(5000000000.0, Calc::NumberOf(QVariant(qint64(5000000000))));
    // An empty list stands for no filter, not for a filter that matches nothing.
    EXPECT_EQ(QStringList(), Calc::ClassFilterNames(QStringLiteral("모두보기")));
    EXPECT_EQ((QStringList{QStringLiteral("소형장비"), QStringLiteral("중장비")}),
              Calc::ClassFilterNames(QStringLiteral("소형장비', '중장비")));
}

}  // namespace
