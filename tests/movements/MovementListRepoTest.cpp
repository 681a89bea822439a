// The reads of the movement lists: the stock-in and stock-out list by period, kind, goods name and the
// four location names (inner joins, names by kind), the purchase and sale list with the names of the
// user's business place only, and the one movement re-read after a save.
#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>

#include "core/AppState.h"
#include "core/Clock.h"
#include "db/DBReadRun.h"
#include "db/modMDB_Func.h"
#include "movements/repo/MovementListRepo.h"
#include "movements/rows/MovementKind.h"
#include "support/DbFixture.h"
#include "support/WriteFaultVfs.h"
#include "support/builders/ClientBuilder.h"
#include "support/builders/MovementBuilder.h"
#include "support/builders/ProductBuilder.h"
#include "support/builders/SiteBuilder.h"

namespace {

using namespace MovementKind;
using MovementListRepo::StockMoveFilter;

QList<qint64> keys(const std::vector<MovementListRow>& rows)
{
    QList<qint64> codes;
    for (const MovementListRow& row : rows)
        codes.append(row.pmove_code);
    return codes;
}

class MovementListRepoTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        g_nOfficeCode = 1;
        rebar = ProductBuilder().name(QStringLiteral("철근 D13")).carNumber(QStringLiteral("12가3456")).insert();
        pipe = ProductBuilder().name(QStringLiteral("강관 'A형'")).insert();
        exec(QStringLiteral("UPDATE product SET prod_stand = '13mm' WHERE prod_code = ?"), {rebar});
        seoul = SiteBuilder().name(QStringLiteral("서울'현장")).insert();
        busan = SiteBuilder().name(QStringLiteral("부산 100%현장")).insert();
        daehan = ClientBuilder().name(QStringLiteral("대한건설")).insert();
        minguk = ClientBuilder().name(QStringLiteral("민국_산업")).insert();

        in1 = MovementBuilder(rebar).kind(kIn).to(seoul, daehan).counts(0, 0, 5, 1).dateIn(QStringLiteral("2024-03-01")).insert();
        out1 = MovementBuilder(rebar)
                   .kind(kOut)
                   .from(seoul, daehan)
                   .to(1, 1)
                   .counts(2, 0, 0, 0)
                   .dateIn(QStringLiteral("2024-03-31"))
                   .insert();
        in2 = MovementBuilder(pipe).kind(kIn).to(busan, minguk).dateIn(QStringLiteral("2024-04-01")).insert();
        purchase = MovementBuilder(pipe).kind(kPurchase).to(busan, minguk).dateIn(QStringLiteral("2024-03-15")).insert();
        voucher = MovementBuilder(pipe)
                      .kind(kVoucher)
                      .from(seoul, daehan)
                      .to(busan, minguk)
                      .dateIn(QStringLiteral("2024-03-15"))
                      .insert();
        undated = MovementBuilder(rebar).kind(kIn).to(busan, daehan).dateIn(QString()).insert();
        noSite = MovementBuilder(rebar).kind(kIn).to(999, daehan).dateIn(QStringLiteral("2024-03-02")).insert();
        noGoods = MovementBuilder(9999).kind(kIn).to(seoul, daehan).dateIn(QStringLiteral("2024-03-02")).insert();
    }
    void TearDown() override
    {
        AppState::reset();
        DbFixture::TearDown();
    }

    static StockMoveFilter march()
    {
        StockMoveFilter filter;
        filter.kinds = QStringList{kIn, kOut};
        filter.dateFrom = QStringLiteral("2024-03-01");
        filter.dateTo = QStringLiteral("2024-03-31");
        return filter;
    }

    qint64 rebar = 0, pipe = 0, seoul = 0, busan = 0, daehan = 0, minguk = 0;
    qint64 in1 = 0, out1 = 0, in2 = 0, purchase = 0, voucher = 0, undated = 0, noSite = 0, noGoods = 0;
};

// Each filter narrows the list; the texts are matched as typed (quotes, Hangul, "%" and "_" plain
// characters) and an empty text keeps every name. Purchases, sales and vouchers never show; nor does a
// movement whose site or goods row is missing; an undated movement shows only without the period.
TEST_F(MovementListRepoTest, StockListFilters)
{
    struct Case {
        const char* name;
        std::function<void(StockMoveFilter&)> set;
        QList<qint64> expected;
    };
    const Case cases[] = {
        {"March, both kinds, ends included", [](StockMoveFilter&) {}, {in1, out1}},
        {"stock-ins only", [](StockMoveFilter& f) { f.kinds = QStringList{kIn}; }, {in1}},
        {"stock-outs only", [](StockMoveFilter& f) { f.kinds = QStringList{kOut}; }, {out1}},
        {"one day", [](StockMoveFilter& f) { f.dateFrom = f.dateTo = QStringLiteral("2024-03-31"); }, {out1}},
        {"period backwards", [](StockMoveFilter& f) { std::swap(f.dateFrom, f.dateTo); }, {}},
        {"period ignored", [](StockMoveFilter& f) { f.ignorePeriod = true; }, {in1, out1, in2, undated}},
        {"goods name with a quote",
         [](StockMoveFilter& f) {
             f.ignorePeriod = true;
             f.goodsName = QStringLiteral("'A형'");
         },
         {in2}},
        {"goods name in Hangul", [](StockMoveFilter& f) { f.goodsName = QStringLiteral("철근"); }, {in1, out1}},
        {"source site name: stock-ins come from \"없음\"",
         [](StockMoveFilter& f) { f.outSiteName = QStringLiteral("서울'"); },
         {out1}},
        {"source site \"없음\" matches every stock-in", [](StockMoveFilter& f) { f.outSiteName = QStringLiteral("없"); }, {in1}},
        {"destination client hides stock-outs", [](StockMoveFilter& f) { f.inClientName = QStringLiteral("대한"); }, {in1}},
        {"source client", [](StockMoveFilter& f) { f.outClientName = QStringLiteral("대한건설"); }, {out1}},
        {"destination site with a percent sign",
         [](StockMoveFilter& f) {
             f.ignorePeriod = true;
             f.inSiteName = QStringLiteral("100%");
         },
         {in2, undated}},
        {"underscore is a plain character",
         [](StockMoveFilter& f) {
             f.ignorePeriod = true;
             f.inClientName = QStringLiteral("민_");
         },
         {}},
        {"underscore typed as in the name",
         [](StockMoveFilter& f) {
             f.ignorePeriod = true;
             f.inClientName = QStringLiteral("국_산");
         },
         {in2}},
        {"percent sign alone matches only names holding one",
         [](StockMoveFilter& f) {
             f.ignorePeriod = true;
             f.inSiteName = QStringLiteral("%");
         },
         {in2, undated}},
        {"no name matches", [](StockMoveFilter& f) { f.inSiteName = QStringLiteral("대전"); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StockMoveFilter filter = march();
        c.set(filter);
        EXPECT_EQ(c.expected, keys(MovementListRepo::stockMoves(filter)));
    }
}

// A row carries its goods' standard and vehicle number, and the names of the side its kind concerns only.
TEST_F(MovementListRepoTest, StockListNamesTheSideOfItsKind)
{
    const std::vector<MovementListRow> rows = MovementListRepo::stockMoves(march());
    ASSERT_EQ(2u, rows.size());
    const MovementListRow& in = rows[0];
    EXPECT_EQ(kIn, in.pmove_check);
    EXPECT_EQ(QStringLiteral("철근 D13"), in.prod_name);
    EXPECT_EQ(QStringLiteral("13mm"), in.prod_stand);
    EXPECT_EQ(QStringLiteral("12가3456"), in.prod_car_number);
    EXPECT_EQ(QString(), in.out_site_name);
    EXPECT_EQ(QString(), in.out_client_name);
    EXPECT_EQ(QStringLiteral("서울'현장"), in.in_site_name);
    EXPECT_EQ(QStringLiteral("대한건설"), in.in_client_name);
    EXPECT_EQ(1, in.pmove_out_site);
    EXPECT_EQ(seoul, in.pmove_in_site);
    EXPECT_EQ(5.0, in.pmove_in_count);
    EXPECT_EQ(1.0, in.pmove_in_quality);

    const MovementListRow& out = rows[1];
    EXPECT_EQ(QStringLiteral("서울'현장"), out.out_site_name);
    EXPECT_EQ(QStringLiteral("대한건설"), out.out_client_name);
    EXPECT_EQ(QString(), out.in_site_name);
    EXPECT_EQ(QString(), out.in_client_name);
    EXPECT_EQ(2.0, out.pmove_out_count);
}

// The period picks its rows through the index on the movement date, not by a scan of the ledger.
TEST_F(MovementListRepoTest, PeriodSeeksTheDateIndex)
{
    const BoundStatement statement = MovementListRepo::stockMovesStatement(march());
    Recordset rs;
    ASSERT_GT(DBQuery(rs, QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, statement.values), 0);
    QStringList plan;
    for (; !rs.eof(); rs.moveNext())
        plan.append(rs.field(QStringLiteral("detail")).toString());
    SCOPED_TRACE(plan.join(QLatin1Char('\n')).toStdString());
    EXPECT_TRUE(plan.first().contains(QStringLiteral("product_move_date_in")));
}

// The purchase and sale list names only sites and clients of the user's business place; a missing
// goods row hides the movement, a missing site only its name.
TEST_F(MovementListRepoTest, PurchaseSaleListNamesOwnBusinessPlaceOnly)
{
    const qint64 elsewhere = SiteBuilder().name(QStringLiteral("타사업장 현장")).office(2).insert();
    const qint64 sale = MovementBuilder(rebar).kind(kSale).from(elsewhere, daehan).to(1, 1).insert();
    const qint64 lostSite = MovementBuilder(rebar).kind(kPurchase).to(999, daehan).insert();
    MovementBuilder(9999).kind(kPurchase).to(seoul, daehan).insert();

    const std::vector<MovementListRow> all = MovementListRepo::purchaseSales(QStringList{kPurchase, kSale}, QString(), 1);
    EXPECT_EQ(QList<qint64>({purchase, sale, lostSite}), keys(all));
    ASSERT_EQ(3u, all.size());
    EXPECT_EQ(QStringLiteral("부산 100%현장"), all[0].in_site_name);
    EXPECT_EQ(QStringLiteral("민국_산업"), all[0].in_client_name);
    EXPECT_EQ(QString(), all[0].out_site_name);
    EXPECT_EQ(QString(), all[1].out_site_name);
    EXPECT_EQ(QStringLiteral("대한건설"), all[1].out_client_name);
    EXPECT_EQ(QString(), all[2].in_site_name);

    EXPECT_EQ(QList<qint64>({sale}), keys(MovementListRepo::purchaseSales(QStringList{kSale}, QString(), 1)));
    EXPECT_EQ(QList<qint64>({purchase}),
              keys(MovementListRepo::purchaseSales(QStringList{kPurchase, kSale}, QStringLiteral("'A"), 1)));
    // From the other business place the names are the other way round.
    const std::vector<MovementListRow> there = MovementListRepo::purchaseSales(QStringList{kSale}, QString(), 2);
    ASSERT_EQ(1u, there.size());
    EXPECT_EQ(QStringLiteral("타사업장 현장"), there[0].out_site_name);
    EXPECT_EQ(QString(), there[0].out_client_name);
}

// After a save the movement is read whatever the filters: names of every side other than code 1, of
// any business place; nothing for a movement or goods that are gone.
TEST_F(MovementListRepoTest, SavedMoveNamesEverySide)
{
    const qint64 elsewhere = SiteBuilder().name(QStringLiteral("타사업장 현장")).office(2).insert();
    const qint64 sent = MovementBuilder(rebar).kind(kVoucher).from(elsewhere, daehan).to(busan, minguk).insert();
    const std::optional<MovementListRow> row = MovementListRepo::savedMove(sent);
    ASSERT_TRUE(row);
    EXPECT_EQ(QStringLiteral("타사업장 현장"), row->out_site_name);
    EXPECT_EQ(QStringLiteral("대한건설"), row->out_client_name);
    EXPECT_EQ(QStringLiteral("부산 100%현장"), row->in_site_name);
    EXPECT_EQ(QStringLiteral("민국_산업"), row->in_client_name);
    EXPECT_EQ(QStringLiteral("13mm"), row->prod_stand);

    const std::optional<MovementListRow> in = MovementListRepo::savedMove(in1);
    ASSERT_TRUE(in);
    EXPECT_EQ(QString(), in->out_site_name);
    EXPECT_EQ(QString(), in->out_client_name);
    EXPECT_EQ(QStringLiteral("서울'현장"), in->in_site_name);

    const std::optional<MovementListRow> lost = MovementListRepo::savedMove(noSite);
    ASSERT_TRUE(lost);
    EXPECT_EQ(QString(), lost->in_site_name);
    EXPECT_EQ(QStringLiteral("대한건설"), lost->in_client_name);

    EXPECT_FALSE(MovementListRepo::savedMove(noGoods));
    EXPECT_FALSE(MovementListRepo::savedMove(noGoods + 100));
}

}  // namespace

namespace {

// A long list (thousands of stock-ins of a year) over a slow disk (every page read takes 10 ms): read in
// statements of a moment each, no statement holds the file longer than its time and a few pages, and the
// list is the period's stock-ins in key order, each once; a stock-in that another PC moves to a later day
// while the list is read is listed once, as it stands after the move.
TEST_F(MovementListRepoTest, ALongListIsReadInStepsEachMovementOnce)
{
    constexpr qint64 kPageMs = 10;
    exec(QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999)"
             " INSERT INTO product_move (pmove_check, billm_code, pmove_out_site, pmove_out_client, pmove_in_site,"
             " pmove_in_client, prod_code, pmove_in_count, pmove_date_in, pmove_bigo)"
             " SELECT ?, 1, 1, 1, ?, ?, ?, 1, date('2023-01-01', '+' || (i % 365) || ' days'), printf('%200d', i) FROM n"),
         {kIn, seoul, daehan, rebar});
    StockMoveFilter year;
    year.kinds = {kIn};
    year.dateFrom = QStringLiteral("2023-01-01");
    year.dateTo = QStringLiteral("2023-12-31");
    const QList<qint64> expected = keys(MovementListRepo::stockMoves(year));
    ASSERT_EQ(3000, expected.size());
    // The stock-in of the first day with the highest key: read with the first statements, moved to the last
    // day once the first statement is over.
    const qint64 moved = expected.front() + 8 * 365;
    ASSERT_EQ(QStringLiteral("2023-01-01"),
              DBGetValue(QStringLiteral("SELECT pmove_date_in FROM product_move WHERE pmove_code = ?"), {moved}).toString());

    WriteFaultVfs vfs;
    DBTerminate();
    ASSERT_TRUE(DBConnect(dbPath(), QString(), false, false));
    Clock::setNow(QDateTime(QDate(2024, 7, 1), QTime(9, 0)));
    OtherPc other(dbPath());
    std::vector<MovementListRow> rows;
    qint64 longest = 0;
    bool saved = false;
    {
        SaveBetweenSlowReads between(vfs, other, kPageMs,
                                     QStringLiteral("UPDATE product_move SET pmove_date_in = '2023-12-31', pmove_in_count = 7"
                                                    " WHERE pmove_code = %1")
                                         .arg(moved));
        vfs.longestHoldSinceLast();
        rows = MovementListRepo::stockMoves(year);
        longest = vfs.longestHoldSinceLast();
        saved = between.saved();
    }
    Clock::reset();
    DBTerminate();
    ASSERT_TRUE(saved);
    EXPECT_EQ(expected, keys(rows));
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const MovementListRow& r) { return r.pmove_code == moved; });
    ASSERT_NE(rows.end(), at);
    EXPECT_EQ(7.0, at->pmove_in_count) << "listed as it stood before the move";
    // Its time, and the pages read before the engine first looks at the time (the trees of the five tables
    // joined, down to their first rows) and when it was up.
    EXPECT_LE(longest, DBReadRuns::stepMs() + 15 * kPageMs);
}

}  // namespace
