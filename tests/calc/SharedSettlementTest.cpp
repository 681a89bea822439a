// The statements of every location taken from one shared read of the period give exactly the records,
// rows and fees that the ledger's own grouped reads give, over a ledger made to make the grouping hard:
// many moves of one goods on one day at one place from several sources and kinds with equal and unequal
// terms, fractional counts whose sums depend on the order they are added in, second counts, classes
// (one goods without), unmarked goods, moves before and after the period and without a date. And a
// statement's moves out dated before its window change nothing.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "LedgerRows.h"
#include "SettlementFixture.h"
#include "calc/rules/FrmCalculation_1.h"
#include "calc/rules/SettlementEngine.h"
#include "calc/rules/CalcBasics.h"
#include "calc/rules/SharedSettlement.h"
#include "db/DBReadRun.h"
#include "db/DBTransaction.h"
#include "db/modMDB_Func.h"
#include "support/SlowReadLocks.h"
#include "support/StatementRecorder.h"

namespace {

using namespace MovementKind;

const StockLocation kPlaces[] = {kSite, kOtherSite, At(12, 22), At(2, 2), At(2, 7)};

class SharedSettlementTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        const QString classes[] = {QStringLiteral("소형장비"), QStringLiteral("자 재"), QStringLiteral("중장비"), QString()};
        for (int g = 0; g < 6; ++g)
            m_goods.push_back(goods(QStringLiteral("물품 %1").arg(g), classes[g % 4], g != 5));
        exec(QStringLiteral("UPDATE product SET prod_classname = NULL WHERE prod_code = %1").arg(m_goods[3]));
        const Terms terms[] = {{QStringLiteral("월당"), 30000.5, 1000.1, {}},
                               {QStringLiteral("월당"), 30000.5, 1000.1, QStringLiteral("2010-06-20")},
                               {QStringLiteral("일당"), 0, 333.3, {}},
                               {QStringLiteral("미적용"), 0, 0, {}},
                               {QStringLiteral("주당"), 7, 7, {}}};
        // Counts whose sum depends on the order: 0.1 + 0.2 + 0.3 and large against small.
        const double counts[] = {0.1, 0.2, 0.3, 1, 2, 1e15, 0.7};
        // Most moves fall on three days of June 2010, so that groups and ties are many.
        const QString days[] = {QStringLiteral("2010-06-03"), QStringLiteral("2010-06-03"),
                                QStringLiteral("2010-06-15"), QStringLiteral("2010-06-15"),
                                QStringLiteral("2010-06-28"), QStringLiteral("2010-03-10"),
                                QStringLiteral("2010-05-31"), QStringLiteral("2009-12-31"),
                                QStringLiteral("2010-07-01"), QString()};
        std::mt19937 random(5u);
        DBTransaction transaction;
        const auto pick = [&random](auto& list) -> const auto&
        {
            return list[random() % std::size(list)];
        };
        for (int i = 0; i < 700; ++i) {
            const qint64 prod = m_goods[random() % m_goods.size()];
            const StockLocation from = pick(kPlaces);
            const StockLocation to = pick(kPlaces);
            const Terms& t = pick(terms);
            const QString& date = pick(days);
            const double out = pick(counts);
            const double in = pick(counts);
            const double second = random() % 3 == 0 ? pick(counts) : 0;
            switch (random() % 6) {
            case 0:
            case 1: move(kIn, prod, StockLocation::none(), to, date, 0, 0, in, second, t); break;
            case 2: move(kOut, prod, from, StockLocation::none(), date, out, second, 0, 0); break;
            case 3: move(kVoucher, prod, from, to, date, out, second, in, second, t); break;
            case 4: move(kPurchase, prod, StockLocation::none(), to, date, 0, 0, in, 0, t); break;
            default: move(kSale, prod, from, StockLocation::none(), date, out, 0, 0, 0); break;
            }
        }
        // Without a date and with an empty one: one group in the settlement summary, whose counts the
        // engine adds those without a date first; added by key alone the sum comes out otherwise.
        const Terms plain{QStringLiteral("월당"), 1000, 0, {}};
        for (const auto& [count, noDate] :
             {std::pair{1e32, false}, std::pair{-9007199254740992.0, true}, std::pair{1.0, true}, std::pair{1e-16, false}}) {
            move(kIn, m_goods[1], StockLocation::none(), kSite, QString(), 0, 0, count, 0, plain);
            if (noDate)
                exec(QStringLiteral("UPDATE product_move SET pmove_date_in = NULL WHERE pmove_code = (SELECT MAX(pmove_code)"
                                    " FROM product_move)"));
        }
        // Moves out of one goods on one day whose sum the engine makes in its own order (voucher items
        // before stock-outs, each by key): added by key alone, the sum comes out one unit lower.
        const Terms none{};
        voucher(m_goods[0], kSite, kOtherSite, QStringLiteral("2010-06-16"), -9007199254740992.0, none);
        voucher(m_goods[0], kSite, kOtherSite, QStringLiteral("2010-06-16"), 1e-16, none);
        stockOut(m_goods[0], kSite, QStringLiteral("2010-06-16"), 1e32);
        voucher(m_goods[0], kSite, kOtherSite, QStringLiteral("2010-06-16"), 1, none);
        transaction.commit();
    }
    std::vector<qint64> m_goods;
};

void expectSame(const std::vector<DeliveryRecord>& a, const std::vector<DeliveryRecord>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].prod_code, b[i].prod_code);
        EXPECT_EQ(a[i].prod_check_one, b[i].prod_check_one);
        EXPECT_EQ(a[i].prod_prodcode, b[i].prod_prodcode);
        EXPECT_EQ(a[i].prod_classname, b[i].prod_classname);
        EXPECT_EQ(a[i].prod_name, b[i].prod_name);
        EXPECT_EQ(a[i].prod_stand, b[i].prod_stand);
        EXPECT_EQ(a[i].prod_car_number, b[i].prod_car_number);
        EXPECT_EQ(a[i].pmove_check, b[i].pmove_check);
        // Bit for bit: the counts are sums.
        EXPECT_EQ(a[i].inCount, b[i].inCount);
        EXPECT_EQ(a[i].inQuality, b[i].inQuality);
        EXPECT_EQ(a[i].outCount, b[i].outCount);
        EXPECT_EQ(a[i].outQuality, b[i].outQuality);
        EXPECT_EQ(a[i].pmove_price_day, b[i].pmove_price_day);
        EXPECT_EQ(a[i].pmove_price_month, b[i].pmove_price_month);
        EXPECT_EQ(a[i].pmove_price_md, b[i].pmove_price_md);
        EXPECT_EQ(a[i].pmove_date_in, b[i].pmove_date_in);
        EXPECT_EQ(a[i].pmove_date_end, b[i].pmove_date_end);
    }
}

void expectSame(const std::vector<DepartureRecord>& a, const std::vector<DepartureRecord>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].prod_code, b[i].prod_code);
        EXPECT_EQ(a[i].quantity, b[i].quantity);
        EXPECT_EQ(a[i].pmove_date_in, b[i].pmove_date_in);
    }
}

// The records a location's own read groups and those the shared read groups are the engine's grouped
// records, for every window, class filter and location.
TEST_F(SharedSettlementTest, EveryLocationsRecordsAreTheEnginesGroupedRecords)
{
    const QString filters[] = {QStringLiteral("모두보기"), QStringLiteral("소형장비"), QStringLiteral("소형장비', '중장비"),
                               QString()};
    for (const auto& [year, month] : {std::pair{2010, 6}, std::pair{2010, 3}, std::pair{2010, 7}}) {
        SharedSettlementMoves shared(year, month, true);
        SettlementRepo ledger;
        size_t records = 0;
        for (const StockLocation& at : kPlaces) {
            for (const QString& filter : filters) {
                for (bool bSum : {false, true}) {
                    SCOPED_TRACE(qPrintable(QStringLiteral("%1-%2 at %3/%4 %5 %6")
                                                .arg(year)
                                                .arg(month)
                                                .arg(at.site())
                                                .arg(at.client())
                                                .arg(filter)
                                                .arg(bSum)));
                    SettlementParams params = SettlementParams::statement(at, year, month, filter, bSum);
                    ASSERT_TRUE(shared.serves(params));
                    const std::vector<DeliveryRecord> engine = SettlementRepo::groupedDeliveries(params);
                    expectSame(engine, ledger.deliveries(params));
                    expectSame(engine, shared.deliveries(params));
                    expectSame(SettlementRepo::groupedDepartures(params), ledger.departures(params));
                    expectSame(SettlementRepo::groupedDepartures(params), shared.departures(params));
                    records += engine.size();
                    // The settlement summary's reads: every delivery to the month's end, marked goods.
                    params = SettlementParams::summary(at, year, month, Calc::ClassFilterNames(filter));
                    expectSame(SettlementRepo::groupedDeliveries(params), ledger.deliveries(params));
                    expectSame(SettlementRepo::groupedDepartures(params), ledger.departures(params));
                }
            }
        }
        EXPECT_EQ(1, shared.reads());
        // The ledger gives records to compare at all.
        EXPECT_GT(records, 50u);
    }
}

TEST_F(SharedSettlementTest, TheStatementsOfEveryLocationAreThoseOfTheirOwnReads)
{
    const auto shared = std::make_shared<SharedSettlementMoves>(2010, 6, true);
    double fees = 0;
    for (const StockLocation& at : kPlaces) {
        for (bool bSum : {false, true}) {
            FrmCalculation_1 alone;
            FrmCalculation_1 sharing;
            for (FrmCalculation_1* c : {&alone, &sharing})
                c->SetFormMode(nullptr, at.site(), at.client(), 2010, 6, QStringLiteral("모두보기"), bSum);
            sharing.ShareLedgerRead(shared);
            ASSERT_TRUE(alone.Refresh_Sheet());
            ASSERT_TRUE(sharing.Refresh_Sheet());
            ASSERT_EQ(alone.rowCount(), sharing.rowCount());
            for (int r = 1; r <= alone.rowCount(); ++r) {
                EXPECT_EQ(alone.GetName(r), sharing.GetName(r));
                EXPECT_EQ(alone.GetCount(r), sharing.GetCount(r));
                EXPECT_EQ(alone.GetMDPrice(r), sharing.GetMDPrice(r));
                EXPECT_EQ(alone.GetTotal(r), sharing.GetTotal(r));
                EXPECT_EQ(alone.row(r)->return_date, sharing.row(r)->return_date);
                fees += std::abs(alone.GetTotal(r));
            }
        }
    }
    EXPECT_EQ(1, shared->reads());
    EXPECT_NE(0, fees);
}

TEST_F(SharedSettlementTest, SettlementsTheReadDoesNotServeReadOnTheirOwn)
{
    SharedSettlementMoves shared(2010, 6, false);
    const StockLocation at = kSite;
    EXPECT_TRUE(shared.serves(SettlementParams::statement(at, 2010, 6, QStringLiteral("모두보기"), false)));
    // The year to the month, another month, the settlement summary.
    EXPECT_FALSE(shared.serves(SettlementParams::statement(at, 2010, 6, QStringLiteral("모두보기"), true)));
    EXPECT_FALSE(shared.serves(SettlementParams::statement(at, 2010, 5, QStringLiteral("모두보기"), false)));
    EXPECT_FALSE(shared.serves(SettlementParams::summary(at, 2010, 6, {})));
    EXPECT_EQ(0, shared.reads());
}

// The runs of a report that reads one state while another PC saves: the period is read in statements of
// a day each; the run that settles takes the moves of every goods not stamped since and reads those of the
// goods that changed again, theirs alone; every location's records are those of the ledger at the end.
TEST_F(SharedSettlementTest, ARunThatSettlesReadsAgainOnlyTheMovesOfTheGoodsThatChanged)
{
    OtherPc otherPc(dbPath());
    // A count of one goods, and a move of another goods carried over to the first and to another day.
    const qint64 changed = m_goods[2];
    const qint64 givesAMove = m_goods[4];
    const QByteArray change =
        QStringLiteral("UPDATE product_move SET pmove_in_count = pmove_in_count + 1 WHERE prod_code = %1;"
                       " UPDATE product_move SET prod_code = %1, pmove_date_in = '2010-06-04' WHERE pmove_code ="
                       " (SELECT MIN(pmove_code) FROM product_move WHERE prod_code = %2 AND pmove_date_in = '2010-06-15')")
            .arg(changed)
            .arg(givesAMove)
            .toUtf8();
    DBReadRuns::setStepMsForTests(0);
    std::vector<std::vector<DeliveryRecord>> deliveries;
    std::vector<std::vector<DepartureRecord>> departures;
    int run = 0;
    std::optional<LedgerRows> settlingRows;
    DBReadOneState([&] {
        if (++run == 2)
            settlingRows.emplace(QString());
        deliveries.clear();
        departures.clear();
        const auto shared = std::make_shared<SharedSettlementMoves>(2010, 6, true);
        for (const StockLocation& at : kPlaces) {
            for (bool bSum : {false, true}) {
                const SettlementParams params = SettlementParams::statement(at, 2010, 6, QStringLiteral("모두보기"), bSum);
                deliveries.push_back(shared->deliveries(params));
                departures.push_back(shared->departures(params));
            }
        }
        if (run == 1)
            otherPc.exec(change.constData());
    });
    DBReadRuns::setStepMsForTests(-1);
    EXPECT_EQ(2, run);
    ASSERT_TRUE(settlingRows);
    const qint64 movesOfTheTwo =
        DBGetValue(QStringLiteral("SELECT COUNT(*) FROM product_move WHERE prod_code IN (?, ?)"), {changed, givesAMove})
            .toLongLong();
    EXPECT_GT(settlingRows->rows, 0) << "the settling run read the goods that changed";
    EXPECT_LE(settlingRows->rows, movesOfTheTwo) << "the settling run read moves of other goods";
    size_t next = 0;
    for (const StockLocation& at : kPlaces) {
        for (bool bSum : {false, true}) {
            SCOPED_TRACE(qPrintable(QStringLiteral("at %1/%2 %3").arg(at.site()).arg(at.client()).arg(bSum)));
            const SettlementParams params = SettlementParams::statement(at, 2010, 6, QStringLiteral("모두보기"), bSum);
            expectSame(SettlementRepo::groupedDeliveries(params), deliveries[next]);
            expectSame(SettlementRepo::groupedDepartures(params), departures[next]);
            ++next;
        }
    }
}

// Over a slow share, where each read lock is a second in coming, a statement of the period's moves reads for
// its time from its first row, not from its start: the moves take one statement, not one each, and every
// location's records are those of the ledger.
TEST_F(SharedSettlementTest, AStatementOverASlowShareReadsForItsTimeFromItsFirstRow)
{
    std::vector<std::vector<DeliveryRecord>> deliveries;
    std::vector<std::vector<DepartureRecord>> departures;
    int goingOn = 0;
    {
        const SlowReadLocks slow(1000);
        const StatementRecorder recorded;
        DBReadOneState([&] {
            deliveries.clear();
            departures.clear();
            const auto shared = std::make_shared<SharedSettlementMoves>(2010, 6, true);
            for (const StockLocation& at : kPlaces) {
                const SettlementParams params = SettlementParams::statement(at, 2010, 6, QStringLiteral("모두보기"), true);
                deliveries.push_back(shared->deliveries(params));
                departures.push_back(shared->departures(params));
            }
        });
        goingOn = int(recorded.statements.filter(QStringLiteral("(m.pmove_date_in, m.pmove_code) > (")).size());
    }
    EXPECT_EQ(0, goingOn) << "statements that went on after another's last move";
    ASSERT_EQ(std::size(kPlaces), deliveries.size());
    for (size_t p = 0; p < std::size(kPlaces); ++p) {
        const SettlementParams params = SettlementParams::statement(kPlaces[p], 2010, 6, QStringLiteral("모두보기"), true);
        expectSame(SettlementRepo::groupedDeliveries(params), deliveries[p]);
        expectSame(SettlementRepo::groupedDepartures(params), departures[p]);
    }
}

// A number column holding a text: the reads hand the grouping to the engine.
TEST_F(SharedSettlementTest, ATextInANumberColumnLeavesTheGroupingToTheEngine)
{
    exec(QStringLiteral("UPDATE product_move SET pmove_in_count = '2x' WHERE pmove_code IN"
                        " (SELECT pmove_code FROM product_move WHERE pmove_code > 1 ORDER BY pmove_code LIMIT 40)"));
    SharedSettlementMoves shared(2010, 6, true);
    SettlementRepo ledger;
    for (const StockLocation& at : kPlaces) {
        const SettlementParams params = SettlementParams::statement(at, 2010, 6, QStringLiteral("모두보기"), true);
        const std::vector<DeliveryRecord> engine = SettlementRepo::groupedDeliveries(params);
        expectSame(engine, ledger.deliveries(params));
        expectSame(engine, shared.deliveries(params));
    }
}

// The moves out a statement reads begin at its window: those before it close no batch of the window,
// so every row and fee is what the unbounded moves out give. An undated move out is read whenever it
// can close a batch.
TEST_F(SharedSettlementTest, MovesOutBeforeTheWindowChangeNothing)
{
    class Unbounded final : public SettlementSource {
    public:
        std::vector<DeliveryRecord> deliveries(const SettlementParams& params) override { return m_repo.deliveries(params); }
        std::vector<DepartureRecord> departures(const SettlementParams& params) override
        {
            SettlementParams all = params;
            all.window = SettlementParams::DeliveryWindow::UpToMonthEnd;  // no lower bound on the moves out
            return m_repo.departures(all);
        }

    private:
        SettlementRepo m_repo;
    } unbounded;
    size_t rows = 0;
    size_t boundedMoves = 0;
    size_t allMoves = 0;
    for (const StockLocation& at : kPlaces) {
        for (int month : {3, 6, 7}) {
            for (const auto& [bSum, undatedAtStart] : {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
                SettlementParams params = SettlementParams::statement(at, 2010, month, QStringLiteral("모두보기"), bSum);
                // Set so, an undated move out closes a batch at its start, whatever the window.
                if (undatedAtStart)
                    params.emptyReturnDate = SettlementParams::EmptyReturnDate::BatchStart;
                const SettlementRun bounded = RunSettlement(params);
                const SettlementRun all = RunSettlement(params, unbounded);
                ASSERT_TRUE(bounded.ok() && all.ok());
                ASSERT_EQ(all.rows.size(), bounded.rows.size());
                for (size_t i = 0; i < all.rows.size(); ++i) {
                    EXPECT_EQ(all.rows[i].quantity, bounded.rows[i].quantity);
                    EXPECT_EQ(all.rows[i].return_date, bounded.rows[i].return_date);
                    EXPECT_EQ(all.rows[i].fee(), bounded.rows[i].fee());
                }
                rows += all.rows.size();
                boundedMoves += SettlementRepo().departures(params).size();
                allMoves += unbounded.departures(params).size();
            }
        }
    }
    EXPECT_GT(rows, 20u);
    // The bound left moves out away, so the two compared differ in what they read.
    EXPECT_LT(boundedMoves, allMoves);
}

}  // namespace
