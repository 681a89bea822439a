// The fee states kept for the fee runs of the reports: made by a run and used by the next, equal to a
// recount of the ledger after every kind of write (or dropped by the write's own triggers), the same
// figures whether a run starts from kept states, from an earlier year's, or from the first movement, on
// one thread or several; found by the maintenance check when tampered with and rebuilt; added to an older
// file by the schema upgrade; and never apart from the ledger when the writing process is killed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <QFile>
#include <QTemporaryDir>
#include <random>
#include <thread>

#include <sqlite3.h>

#include "SettlementFixture.h"
#include "calc/repo/FeeStateRepo.h"
#include "calc/rules/FeeState.h"
#include "calc/rules/FeeStateCheck.h"
#include "calc/rules/FrmCalculation_2.h"
#include "calc/rules/FrmCalculation_5.h"
#include "calc/rules/SharedFeeSpans.h"
#include "core/AppState.h"
#include "core/ByteCodec.h"
#include "db/DBTransaction.h"
#include "db/SchemaSync.h"
#include "db/modMDB_Func.h"
#include "db/modMain_dbPatch.h"
#include "movements/repo/FeeTermChangeRepo.h"
#include "movements/repo/MovementRepo.h"
#include "movements/rules/MoveLog.h"
#include "movements/rules/StockBalanceCheck.h"
#include "support/AllocationFault.h"
#include "support/DbFixture.h"
#include "support/KilledWriter.h"
#include "support/MemoryLimitedChild.h"
#include "support/OpenFilesIn.h"
#include "support/ScriptedMessageService.h"
#include "support/builders/MovementBuilder.h"

namespace {

using namespace MovementKind;

const Terms kMonthly{QStringLiteral("월당"), 30000.5, 0, {}};
const Terms kDaily{QStringLiteral("일당"), 0, 1000.25, {}};
const Terms kDailyUntil{QStringLiteral("일당"), 0, 333.3, QStringLiteral("2011-02-10")};

/// The periods the runs are compared over: years and months on both sides of the states' dates.
struct Period {
    const char* from;
    const char* to;
};
const Period kPeriods[] = {{"2010-01-01", "2010-12-31"},
                           {"2010-06-01", "2010-06-30"},
                           {"2011-01-01", "2011-12-31"},
                           {"2011-03-01", "2011-03-31"},
                           {"2012-01-01", "2012-06-30"}};

class FeeStateTest : public SettlementFixture {
protected:
    void SetUp() override
    {
        SettlementFixture::SetUp();
        SharedFeeSpans::setThreads(1);
        a = goods(QStringLiteral("강관 비계"), QStringLiteral("자 재"));
        b = goods(QStringLiteral("굴삭기"), QStringLiteral("중장비"));
        DBTransaction transaction;
        stockIn(a, kSite, QStringLiteral("2009-05-10"), 10, kMonthly);
        voucher(a, kSite, kOtherSite, QStringLiteral("2009-11-20"), 3, kDaily);
        stockIn(b, kSite, QStringLiteral("2009-12-31"), 2, kDailyUntil);
        stockIn(a, kOtherSite, QStringLiteral("2010-03-01"), 4, kDaily);
        stockOut(a, kSite, QStringLiteral("2010-07-15"), 5);
        voucher(b, kSite, At(12, 22), QStringLiteral("2010-12-31"), 1, kMonthly);
        stockIn(a, kSite, QStringLiteral("2011-01-01"), 6, kMonthly);
        stockOut(a, kOtherSite, QStringLiteral("2011-04-02"), 2);
        stockIn(b, At(12, 22), QStringLiteral("2011-08-08"), 1, kDaily);
        transaction.commit();
    }
    void TearDown() override
    {
        SharedFeeSpans::setThreads(0);
        SharedFeeSpans::setStatesInMemory(0);
        SettlementFixture::TearDown();
    }

    /// Runs every period through one shared read, which keeps the states the runs start from.
    void runShared(std::vector<std::unique_ptr<FrmCalculation_2>>& runs, const QString& classChoice)
    {
        const auto shared = std::make_shared<SharedFeeSpans>();
        for (const Period& p : kPeriods) {
            runs.push_back(std::make_unique<FrmCalculation_2>());
            runs.back()->SetFormMode(classChoice, QString::fromLatin1(p.from), QString::fromLatin1(p.to));
            runs.back()->ShareLedgerRead(shared);
        }
        for (auto& run : runs)
            ASSERT_TRUE(run->Refresh_Sheet());
    }

    /// Runs sharing a read give exactly what each period's own read of the whole ledger gives.
    void expectSameFeesAsAlone(const std::vector<qint64>& goods, const QString& classChoice = QStringLiteral("모두보기"))
    {
        std::vector<std::unique_ptr<FrmCalculation_2>> runs;
        runShared(runs, classChoice);
        for (size_t i = 0; i < std::size(kPeriods); ++i) {
            SCOPED_TRACE(kPeriods[i].from);
            FrmCalculation_2 alone;
            alone.SetFormMode(classChoice, QString::fromLatin1(kPeriods[i].from), QString::fromLatin1(kPeriods[i].to));
            ASSERT_TRUE(alone.Refresh_Sheet());
            EXPECT_EQ(alone.GetTotal_Sum(), runs[i]->GetTotal_Sum());
            for (qint64 g : goods)
                EXPECT_EQ(alone.GetTotal(g), runs[i]->GetTotal(g)) << "goods " << g;
        }
    }

    /// Every kept state equals a recount of the ledger.
    void expectKeptEqualsLedger()
    {
        const StockBalanceCheckResult check = CheckFeeStates(false);
        EXPECT_TRUE(check.equal()) << qPrintable(check.differences.join(QLatin1Char('\n')) + check.failure);
    }

    qint32 keptStates(const QString& where = QString()) { return DBGetCount(QStringLiteral("product_fee_state"), where); }

    /// 150 goods more, so that the work runs in parts on several threads, and 1,500 random moves of them,
    /// some of fractional counts; and 40 stock-ins of goods a each at prices of its own (more fee terms
    /// of one goods than a pass over the ledger names in a move's first byte).
    std::vector<qint64> manyGoods()
    {
        std::vector<qint64> list{a, b};
        std::mt19937 random(3u);
        const StockLocation places[] = {kSite, kOtherSite, At(12, 22), At(2, 2), At(2, 7)};
        const Terms terms[] = {kMonthly, kDaily, kDailyUntil, {QStringLiteral("미적용"), 0, 0, {}}};
        DBTransaction transaction;
        for (int g = 0; g < 150; ++g)
            list.push_back(goods(QStringLiteral("물품 %1").arg(g), g % 2 ? QStringLiteral("중장비") : QStringLiteral("자 재")));
        for (int i = 0; i < 1500; ++i) {
            const qint64 prod = list[random() % list.size()];
            const QString date = QDate(2009, 6, 1).addDays(int(random() % 1100)).toString(QStringLiteral("yyyy-MM-dd"));
            const StockLocation from = places[random() % 5];
            const StockLocation to = places[random() % 5];
            const double part = i % 7 == 0 ? 0.25 : 0;
            switch (random() % 3) {
            case 0: stockIn(prod, to, date, 1 + double(random() % 4) + part, terms[random() % 4]); break;
            case 1: stockOut(prod, from, date, 1 + double(random() % 3) + part); break;
            default: voucher(prod, from, to, date, 1 + double(random() % 3) + part, terms[random() % 4]); break;
            }
        }
        for (int i = 0; i < 40; ++i)
            stockIn(a, places[i % 3], QDate(2009, 7, 1).addDays(i * 20).toString(QStringLiteral("yyyy-MM-dd")), 1,
                    {QStringLiteral("일당"), 0, 100.0 + i, {}});
        transaction.commit();
        return list;
    }

    qint64 a = 0;
    qint64 b = 0;
};

TEST_F(FeeStateTest, ARunKeepsTheStatesTheNextStartsFrom)
{
    EXPECT_EQ(0, keptStates());
    expectSameFeesAsAlone({a, b});
    // The runs start at 2010-01-01, the earliest keep date's year: one state per goods there.
    EXPECT_EQ(2, keptStates(QStringLiteral("fstate_date = '2010-01-01'")));
    expectKeptEqualsLedger();
    // The next runs start from them, and give the same again.
    expectSameFeesAsAlone({a, b});
    const std::optional<FeeState> state = FeeState::unpack(
        DBGetValue(QStringLiteral("SELECT fstate_spans FROM product_fee_state WHERE prod_code = ?"), {a}).toByteArray(), a,
        QString(), QStringLiteral("2010-01-01"));
    ASSERT_TRUE(state.has_value());
    EXPECT_TRUE(state->movedBefore);
    // Of goods a at 2010-01-01: 7 units at the site (3 of the 10 left by voucher) and 3 at the other site.
    ASSERT_EQ(2u, state->openSpans.size());
    EXPECT_EQ(7, state->openSpans[0].quantity);
    EXPECT_EQ(3, state->openSpans[1].quantity);
    EXPECT_TRUE(state->openSpans[1].at == kOtherSite);
}

// The states of three dates at most stay: those a run keeps and the two latest of the others.
TEST_F(FeeStateTest, StatesOfThreeDatesStay)
{
    const auto run = [](int year) {
        FrmCalculation_2 fees;
        fees.SetFormMode(QStringLiteral("모두보기"), QStringLiteral("%1-01-01").arg(year), QStringLiteral("%1-12-31").arg(year));
        fees.ShareLedgerRead(std::make_shared<SharedFeeSpans>());
        ASSERT_TRUE(fees.Refresh_Sheet());
    };
    const auto dates = [] {
        QStringList list;
        DBQueryRows(QStringLiteral("SELECT DISTINCT fstate_date FROM product_fee_state ORDER BY 1"), {},
                    [&list](const QueryRow& row) { list << row.fieldText(0); });
        return list;
    };
    for (int year : {2010, 2011, 2012})
        run(year);
    EXPECT_EQ((QStringList{QStringLiteral("2010-01-01"), QStringLiteral("2011-01-01"), QStringLiteral("2012-01-01")}), dates());
    run(2013);
    EXPECT_EQ((QStringList{QStringLiteral("2011-01-01"), QStringLiteral("2012-01-01"), QStringLiteral("2013-01-01")}), dates());
    run(2010);
    EXPECT_EQ((QStringList{QStringLiteral("2010-01-01"), QStringLiteral("2012-01-01"), QStringLiteral("2013-01-01")}), dates());
    EXPECT_EQ(6, keptStates());
    expectKeptEqualsLedger();
}

struct WriteStep {
    const char* name;
    std::function<void()> write;
};

// After every kind of write the kept states equal a recount of the ledger (a write drops those it makes
// wrong, in its own transaction), and runs starting from what is kept give the figures of the whole
// ledger's read.
TEST_F(FeeStateTest, KeptStatesFollowEveryKindOfWrite)
{
    expectSameFeesAsAlone({a, b});
    qint64 early = 0;
    const auto edit = [](qint64 code, const std::function<void(MovementRow&)>& change) {
        std::optional<MovementRow> row = MovementRepo::byKey(code);
        ASSERT_TRUE(row);
        change(*row);
        ASSERT_EQ(1, MovementRepo::update(*row));
    };
    const WriteStep steps[] = {
        {"a stock-in dated before the states",
         [&] {
             early = MovementBuilder(a)
                         .to(10, 20)
                         .counts(0, 0, 2, 1)
                         .dateIn(QStringLiteral("2009-06-01"))
                         .fees(0, 1000, QStringLiteral("월당"))
                         .insert();
         }},
        {"a stock-out dated after them", [&] { stockOut(b, kSite, QStringLiteral("2011-05-05"), 1); }},
        {"a movement without a date", [&] { stockOut(a, kSite, QString(), 1); }},
        {"its date moved over a year's start",
         [&] { edit(early, [](MovementRow& r) { r.pmove_date_in = QStringLiteral("2010-01-02"); }); }},
        {"and back", [&] { edit(early, [](MovementRow& r) { r.pmove_date_in = QStringLiteral("2009-12-31"); }); }},
        {"its destination",
         [&] {
             edit(early, [](MovementRow& r) {
                 r.pmove_in_site = 11;
                 r.pmove_in_client = 21;
             });
         }},
        {"its kind",
         [&] {
             edit(early, [](MovementRow& r) {
                 r.pmove_check = kVoucher;
                 r.pmove_out_site = 10;
                 r.pmove_out_client = 20;
                 r.pmove_out_count = 1;
             });
         }},
        {"its counts", [&] { edit(early, [](MovementRow& r) { r.pmove_out_count = 4; }); }},
        {"its fee terms",
         [&] {
             edit(early, [](MovementRow& r) {
                 r.pmove_price_md = QStringLiteral("일당");
                 r.pmove_date_end = QStringLiteral("2010-05-05");
             });
         }},
        {"its goods", [&] { edit(early, [this](MovementRow& r) { r.prod_code = b; }); }},
        {"its note alone", [&] { edit(early, [](MovementRow& r) { r.pmove_bigo = QStringLiteral("비고"); }); }},
        {"deleted", [&] { ASSERT_EQ(1, MovementRepo::remove(early)); }},
        {"a voucher item into the depot",
         [&] { voucher(b, At(12, 22), kVoucherDepot, QStringLiteral("2009-10-10"), 1, kDaily, 1); }},
        {"a batch of movements written at once",
         [&] {
             std::vector<MovementRow> rows;
             for (int i = 0; i < 3; ++i) {
                 MovementRow r = MovementBuilder(a)
                                     .to(10, 20)
                                     .counts(0, 0, 1, 0)
                                     .dateIn(QStringLiteral("2009-09-0%1").arg(i + 1))
                                     .fees(0, 500, QStringLiteral("월당"))
                                     .row();
                 r.audit = {1, QStringLiteral("2011-01-01 09:00:00"), 1, QStringLiteral("2011-01-01 09:00:00")};
                 rows.push_back(r);
             }
             DBTransaction transaction;
             ASSERT_EQ(-1, FeeTermChangeRepo::insertStamped(rows));
             transaction.commit();
         }},
        {"a statement on many rows",
         [&] { exec(QStringLiteral("UPDATE product_move SET pmove_in_count = pmove_in_count + 1 WHERE prod_code = ?"), {a}); }},
        {"a save rolled back",
         [&] {
             DBTransaction transaction;
             stockIn(a, kSite, QStringLiteral("2009-01-01"), 100, kMonthly);
         }},
        {"a goods row deleted", [&] { exec(QStringLiteral("DELETE FROM product WHERE prod_code = ?"), {b}); }},
        {"and written again",
         [&] {
             exec(QStringLiteral("INSERT INTO product (prod_code, prod_name, prod_classname) VALUES (?, '굴삭기', '중장비')"),
                  {b});
         }},
        {"a mass delete", [&] { ASSERT_TRUE(MovementRepo::removeMovesOfProducts({a}, kOut, {})); }},
    };
    for (const WriteStep& step : steps) {
        SCOPED_TRACE(step.name);
        step.write();
        expectKeptEqualsLedger();
        expectSameFeesAsAlone({a, b});
        // The runs kept what the write dropped again, for every goods of the register.
        EXPECT_EQ(DBGetCount(QStringLiteral("product"), QStringLiteral("prod_code > 1")),
                  keptStates(QStringLiteral("fstate_date = '2010-01-01'")));
    }
    EXPECT_TRUE(testMessages().records().empty());
}

// Many goods, so that the work runs in parts on several threads: runs starting from the first movement
// (and keeping what they reach), from kept states, from states of the year before (a new year begun),
// and from a state that does not read give what one thread and the whole ledger give.
TEST_F(FeeStateTest, EveryStartOnEveryThreadGivesTheWholeLedgersFigures)
{
    const std::vector<qint64> goodsList = manyGoods();
    for (int threads : {3, 1, 4}) {
        SCOPED_TRACE(threads);
        SharedFeeSpans::setThreads(threads);
        // From the first moves (read in one pass over the ledger), then from the states kept.
        exec(QStringLiteral("DELETE FROM product_fee_state"));
        expectSameFeesAsAlone(goodsList);
        expectKeptEqualsLedger();
        expectSameFeesAsAlone(goodsList);
    }
    {
        // Codes far apart: the goods of the pass over the ledger are looked up by code one by one.
        SCOPED_TRACE("a far code");
        const qint64 far = 5000000;
        const auto recode = [this](qint64 from, qint64 to) {
            exec(QStringLiteral("UPDATE product_move SET prod_code = ? WHERE prod_code = ?"), {to, from});
            exec(QStringLiteral("UPDATE product SET prod_code = ? WHERE prod_code = ?"), {to, from});
        };
        std::vector<qint64> farList = goodsList;
        recode(goodsList.back(), far);
        farList.back() = far;
        exec(QStringLiteral("DELETE FROM product_fee_state"));
        expectSameFeesAsAlone(farList);
        expectKeptEqualsLedger();
        recode(far, goodsList.back());
    }
    // States of the year before only, for most goods, and one that does not read.
    exec(QStringLiteral("UPDATE product_fee_state SET fstate_date = '2009-01-01'"));
    for (qint64 g : goodsList) {
        const std::vector<FeeState> counted = CountFeeStates(g, {QStringLiteral("2009-01-01")});
        exec(QStringLiteral("UPDATE product_fee_state SET fstate_spans = ? WHERE prod_code = ?"), {counted.front().pack(), g});
    }
    exec(QStringLiteral("UPDATE product_fee_state SET fstate_spans = x'0203' WHERE prod_code = ?"), {goodsList[5]});
    SharedFeeSpans::setThreads(3);
    expectSameFeesAsAlone(goodsList);
    EXPECT_EQ(qint32(goodsList.size()), keptStates(QStringLiteral("fstate_date = '2010-01-01'")));
    exec(QStringLiteral("DELETE FROM product_fee_state WHERE fstate_date = '2009-01-01' AND prod_code = ?"), {goodsList[5]});
    expectKeptEqualsLedger();

    // Goods side by side without a state, between goods with one, are read together: those of one
    // class, with goods of the other class among them, and then those of every class.
    for (const QString& classChoice : {QStringLiteral("중장비"), QStringLiteral("모두보기")}) {
        SCOPED_TRACE(qPrintable(classChoice));
        for (size_t i = 20; i < 120; ++i)
            if (i % 9 != 0)
                exec(QStringLiteral("DELETE FROM product_fee_state WHERE prod_code = ?"), {goodsList[i]});
        expectSameFeesAsAlone(goodsList, classChoice);
        expectKeptEqualsLedger();
    }

    // Performance figures from kept states, with the year columns.
    for (int month : {1, 6}) {
        FrmCalculation_5 alone;
        alone.SetFormMode(2011, month, true);
        ASSERT_TRUE(alone.Refresh_Sheet());
        FrmCalculation_5 sharing;
        sharing.SetFormMode(2011, month, true);
        sharing.ShareLedgerRead(std::make_shared<SharedFeeSpans>());
        ASSERT_TRUE(sharing.Refresh_Sheet());
        for (int col = 1; col <= 8; ++col)
            EXPECT_EQ(alone.cell(1, col), sharing.cell(1, col)) << month << " " << col;
        EXPECT_NE(0, sharing.cell(1, 5));
    }
}

// Movement keys anywhere the engine allows them (an imported or hand-made key far above the others, the
// largest key, a key below zero, which counts as any other but the built-in row's): runs that start from
// the first moves, read in one pass over the ledger split among several connections, give the figures of
// the same ledger with small keys, and keep the states a recount gives.
TEST_F(FeeStateTest, MovementKeysFarApartGiveTheFiguresOfSmallKeys)
{
    // A stock-in of a day no other movement of its goods has, whose key goes below zero last.
    const qint64 stockInKey = MovementBuilder(a)
                                  .to(kSite.site(), kSite.client())
                                  .counts(0, 0, 500, 0)
                                  .dateIn(QStringLiteral("2010-02-02"))
                                  .fees(0, 1000, QStringLiteral("월당"))
                                  .insert();
    const std::vector<qint64> goodsList = manyGoods();
    ASSERT_EQ(1,
              DBGetCount(QStringLiteral("product_move"), QStringLiteral("prod_code = ? AND pmove_date_in = '2010-02-02'"), {a}));
    const auto figures = [&goodsList](const FrmCalculation_2& run) {
        std::vector<double> list{run.GetTotal_Sum()};
        for (qint64 g : goodsList)
            list.push_back(run.GetTotal(g));
        return list;
    };
    // Each period's total and fee per goods with small keys.
    std::vector<std::vector<double>> small;
    for (const Period& p : kPeriods) {
        FrmCalculation_2 alone;
        alone.SetFormMode(QStringLiteral("모두보기"), QString::fromLatin1(p.from), QString::fromLatin1(p.to));
        ASSERT_TRUE(alone.Refresh_Sheet());
        small.push_back(figures(alone));
    }
    ASSERT_NE(0, small[0][0]);
    const auto lastKeyTo = [this](qint64 key) {
        exec(QStringLiteral(
                 "UPDATE product_move SET pmove_code = ? WHERE pmove_code = (SELECT max(pmove_code) FROM product_move)"),
             {key});
    };
    const WriteStep cases[] = {
        {"a last key of 2^62", [&] { lastKeyTo(qint64(1) << 62); }},
        {"the largest key", [&] { lastKeyTo(std::numeric_limits<qint64>::max()); }},
        {"and a stock-in keyed below zero",
         [&] {
             exec(QStringLiteral("UPDATE product_move SET pmove_code = ? WHERE pmove_code = ?"),
                  {-(qint64(1) << 62), stockInKey});
             ASSERT_EQ(1, DBGetCount(QStringLiteral("product_move"), QStringLiteral("pmove_code < 0")));
         }},
    };
    for (const WriteStep& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        for (int threads : {2, 8}) {
            SCOPED_TRACE(threads);
            SharedFeeSpans::setThreads(threads);
            exec(QStringLiteral("DELETE FROM product_fee_state"));
            std::vector<std::unique_ptr<FrmCalculation_2>> runs;
            runShared(runs, QStringLiteral("모두보기"));
            for (size_t i = 0; i < std::size(kPeriods); ++i)
                EXPECT_EQ(small[i], figures(*runs[i])) << kPeriods[i].from;
            expectKeptEqualsLedger();
        }
    }
}

/// A kept state planted in the shared file, made from the state a recount gives.
struct Planted {
    const char* name;
    std::function<QByteArray(FeeState counted, const QByteArray& bytes)> make;
};

/// A state changed in one span and packed again.
std::function<QByteArray(FeeState, const QByteArray&)> spanChanged(const std::function<void(FeeSpan&)>& change)
{
    return [change](FeeState state, const QByteArray&) {
        change(state.openSpans.front());
        return state.pack();
    };
}

/// The bytes of a state with no texts that claims `spans` spans, padded with zeros to `size` bytes.
QByteArray claimingSpans(quint64 spans, qsizetype size)
{
    QByteArray bytes;
    bytes.append(char(1)).append(char(1)).append(char(0));
    for (; spans >= 0x80; spans >>= 7)
        bytes.append(char(quint8(spans | 0x80)));
    bytes.append(char(spans));
    bytes.append(size - bytes.size(), char(0));
    return bytes;
}

// A kept state that does not read back whole and sane, planted by another PC or left by a damaged file,
// is counted from the ledger instead: the runs give the ledger's figures (and keep the recounted state in
// its place), the check reports it, and a count larger than its bytes never makes room for that many
// spans.
TEST_F(FeeStateTest, AStateThatIsNotWholeAndSaneIsCountedFromTheLedger)
{
    expectSameFeesAsAlone({a, b});
    const QString date = QStringLiteral("2010-01-01");
    const QByteArray bytes = DBGetValue(QStringLiteral("SELECT fstate_spans FROM product_fee_state WHERE prod_code = ? AND"
                                                       " fstate_date = ?"),
                                        {a, date})
                                 .toByteArray();
    const FeeState counted = CountFeeStates(a, {date}).front();
    ASSERT_EQ(counted.pack(), bytes);
    ASSERT_EQ(2u, counted.openSpans.size());
    const double inf = std::numeric_limits<double>::infinity();
    const Planted cases[] = {
        {"a span count of nearly its size", [](FeeState, const QByteArray&) { return claimingSpans((1 << 20) - 16, 1 << 20); }},
        {"a span count its bytes could hold, of spans that are not there",
         [](FeeState, const QByteArray&) { return claimingSpans((8 << 20) / 13 - 16, 8 << 20); }},
        {"millions of texts and no span",
         [](FeeState, const QByteArray&) {
             constexpr quint64 kTexts = 3'000'000;
             QByteArray planted;
             planted.append(char(1)).append(char(1));
             for (quint64 n = kTexts; n > 0; n >>= 7)
                 planted.append(char(quint8((n & 0x7F) | (n >= 0x80 ? 0x80 : 0))));
             planted.append(qsizetype(kTexts), char(0));
             return planted.append(char(0));
         }},
        {"a text count beyond its bytes", [](FeeState, const QByteArray&) { return QByteArray::fromHex("0101ffffffff0f00"); }},
        {"cut short", [](FeeState, const QByteArray& b) { return b.left(b.size() - 1); }},
        {"a byte left over", [](FeeState, const QByteArray& b) { return b + QByteArray(1, '\0'); }},
        {"an unknown flag", [](FeeState, const QByteArray& b) { return QByteArray(b).replace(1, 1, QByteArray(1, '\x03')); }},
        {"another form", [](FeeState, const QByteArray& b) { return QByteArray(b).replace(0, 1, QByteArray(1, '\x02')); }},
        {"a text that is no UTF-8",
         [](FeeState state, const QByteArray&) {
             state.openSpans.front().pmove_price_md = QStringLiteral("\uFFFD\uFFFD");
             // The packed replacement characters are swapped for a lone continuation byte.
             return state.pack().replace(QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD"), QByteArray("\x80\x80\x80\x80\x80\x80"));
         }},
        {"a quantity not a number", spanChanged([](FeeSpan& s) { s.quantity = std::nan(""); })},
        {"an infinite price", spanChanged([inf](FeeSpan& s) { s.pmove_price_month = inf; })},
        {"a price of 1e300", spanChanged([](FeeSpan& s) { s.pmove_price_day = 1e300; })},
        {"a quantity of 2^53", spanChanged([](FeeSpan& s) { s.quantity = 9007199254740992.0; })},
        {"a negative quantity", spanChanged([](FeeSpan& s) { s.quantity = -7; })},
        {"a start that is no date", spanChanged([](FeeSpan& s) { s.start = QStringLiteral("2009-13-40"); })},
        {"a start on the state's date", spanChanged([date](FeeSpan& s) { s.start = date; })},
        {"a start after it", spanChanged([](FeeSpan& s) { s.start = QStringLiteral("2011-05-01"); })},
        {"a fee end that is no date", spanChanged([](FeeSpan& s) { s.pmove_date_end = QStringLiteral("언젠가"); })},
        {"a closed span", spanChanged([](FeeSpan& s) { s.returned = QStringLiteral("2009-12-01"); })},
        {"a span at the depot", spanChanged([](FeeSpan& s) { s.at = StockLocation(SiteCode(2), ClientCode(7)); })},
        {"a span of movement 1", spanChanged([](FeeSpan& s) { s.pmove_code = 1; })},
        {"open spans without an earlier movement",
         [](FeeState state, const QByteArray&) {
             state.movedBefore = false;
             return state.pack();
         }},
    };
    for (const Planted& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE product_fee_state SET fstate_spans = ? WHERE prod_code = ? AND fstate_date = ?"),
             {c.make(counted, bytes), a, date});
        StockBalanceCheckResult check;
        {
            // A count the bytes cannot hold asks for no room: nothing here needs more than 64 MB at once.
            const AllocationFault fault = AllocationFault::largerThan(size_t(64) << 20);
            check = CheckFeeStates(false);
            expectSameFeesAsAlone({a, b});
            EXPECT_FALSE(fault.failed());
        }
        ASSERT_EQ(1, check.differences.size()) << qPrintable(check.failure);
        EXPECT_EQ(QStringLiteral("fee state of prod %1 at %2: kept unreadable, counted 2 open spans").arg(a).arg(date),
                  check.differences.front());
        // The run kept the recounted state in its place.
        expectKeptEqualsLedger();
    }
    EXPECT_TRUE(testMessages().records().empty());
}

/// The bytes of every file the program holds open in a folder as it starts to write the states a run
/// kept (the states that waited in a temporary file are all there then).
class FilesWhenStatesAreKept {
public:
    explicit FilesWhenStatesAreKept(QString folder) : m_folder(std::move(folder))
    {
        sqlite3_trace_v2(DBNativeHandle(), SQLITE_TRACE_STMT, &FilesWhenStatesAreKept::started, this);
    }
    ~FilesWhenStatesAreKept() { sqlite3_trace_v2(DBNativeHandle(), 0, nullptr, nullptr); }
    std::vector<QByteArray> files;
    bool seen = false;

private:
    static int started(unsigned, void* context, void*, void* text)
    {
        auto* self = static_cast<FilesWhenStatesAreKept*>(context);
        if (self->seen || !QByteArray(static_cast<const char*>(text)).contains("INTO product_fee_state"))
            return 0;
        self->seen = true;
        for (const QString& path : OpenFilesIn(self->m_folder)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                self->files.push_back(file.readAll());
        }
        return 0;
    }
    QString m_folder;
};

// The new states of a run on an encrypted file that wait in a temporary file are encrypted there: no
// date, fee basis or goods code of the ledger can be read in it while it exists, and the runs give the
// figures of the plain file and keep the states a recount gives.
TEST_F(FeeStateTest, StatesOfAnEncryptedFileWaitingInATemporaryFileAreNotReadable)
{
    const std::vector<qint64> goodsList = manyGoods();
    std::vector<std::vector<double>> plain;
    for (const Period& p : kPeriods) {
        FrmCalculation_2 alone;
        alone.SetFormMode(QStringLiteral("모두보기"), QString::fromLatin1(p.from), QString::fromLatin1(p.to));
        ASSERT_TRUE(alone.Refresh_Sheet());
        std::vector<double> figures{alone.GetTotal_Sum()};
        for (qint64 g : goodsList)
            figures.push_back(alone.GetTotal(g));
        plain.push_back(figures);
    }
    QStringList texts{QStringLiteral("월당"), QStringLiteral("일당"), QStringLiteral("미적용")};
    DBQueryRows(QStringLiteral("SELECT DISTINCT pmove_date_in FROM product_move WHERE pmove_code > 1 UNION"
                               " SELECT DISTINCT pmove_date_end FROM product_move WHERE pmove_date_end <> ''"),
                {}, [&texts](const QueryRow& row) { texts.append(row.fieldText(0)); });
    ASSERT_GT(texts.size(), 100);

    // An encrypted copy of the file, opened instead of it.
    const QString keyed = folder().filePath(QStringLiteral("keyed.mdb"));
    const QString password = QStringLiteral("s3cr3t-pw");
    {
        QFile empty(keyed);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    const QByteArray copy = QStringLiteral("ATTACH DATABASE '%1' AS keyed KEY '%2'; SELECT sqlcipher_export('keyed');"
                                           " DETACH DATABASE keyed;")
                                .arg(keyed, password)
                                .toUtf8();
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(DBNativeHandle(), copy.constData(), nullptr, nullptr, nullptr));
    DBTerminate();
    ASSERT_TRUE(DBConnect(keyed, password));
    exec(QStringLiteral("DELETE FROM product_fee_state"));

    QTemporaryDir temporary;
    // The temporary files go to the folder looked at, and the setting is put back however the test ends.
    const struct TemporaryFolder {
        bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
        QByteArray before = qgetenv("TMPDIR");
        explicit TemporaryFolder(const QString& path) { qputenv("TMPDIR", path.toUtf8()); }
        ~TemporaryFolder()
        {
            if (wasSet)
                qputenv("TMPDIR", before);
            else
                qunsetenv("TMPDIR");
        }
    } temporaryFolder(temporary.path());
    SharedFeeSpans::setStatesInMemory(256);
    SharedFeeSpans::setThreads(3);
    std::vector<std::unique_ptr<FrmCalculation_2>> runs;
    {
        FilesWhenStatesAreKept spilled(temporary.path());
        runShared(runs, QStringLiteral("모두보기"));
        ASSERT_TRUE(spilled.seen);
        ASSERT_EQ(1u, spilled.files.size());
        const QByteArray& file = spilled.files.front();
        EXPECT_GT(file.size(), 4096) << "the states waited in the file";
        for (const QString& text : texts)
            EXPECT_FALSE(file.contains(text.toUtf8())) << qPrintable(text);
        for (qint64 g : goodsList) {
            QByteArray key;
            for (int i = 0; i < 8; ++i)
                key.append(char(quint64(g) >> (8 * i)));
            EXPECT_FALSE(file.contains(key)) << g;
        }
    }
    SharedFeeSpans::setStatesInMemory(0);
    for (size_t i = 0; i < std::size(kPeriods); ++i) {
        SCOPED_TRACE(kPeriods[i].from);
        std::vector<double> figures{runs[i]->GetTotal_Sum()};
        for (qint64 g : goodsList)
            figures.push_back(runs[i]->GetTotal(g));
        EXPECT_EQ(plain[i], figures);
    }
    EXPECT_EQ(qint32(goodsList.size()), keptStates(QStringLiteral("fstate_date = '2010-01-01'")));
    expectKeptEqualsLedger();
}

/// A state of goods `prod` whose spans all open on `start` at a site, from `spans` movements from
/// `firstCode` on, one after another (`distinct`) or all from that one, packed as pack() packs them.
QByteArray plantedSpans(size_t spans, qint64 firstCode, bool distinct, const QString& start)
{
    ByteWriter out;
    out.byte(1);
    out.byte(1);
    out.varint(3);
    for (const QString& text : {QStringLiteral("월당"), start, QString()})
        out.text(text.toUtf8());
    out.varint(spans);
    for (size_t i = 0; i < spans; ++i) {
        out.integer(distinct ? firstCode + qint64(i) : firstCode);
        out.integer(kSite.site());
        out.integer(kSite.client());
        out.number(1);
        out.varint(0);
        out.number(30000.5);
        out.number(0);
        out.varint(1);
        out.varint(2);
        out.varint(2);
    }
    return out.take();
}

// A kept state that reads whole and sane but holds more spans than its goods can have open (copies of
// one span, or spans of movements it never had, up to 64 MB, planted by another PC) is counted from the
// ledger instead: a large one is not even read. Under a memory limit that a normal run stays far below
// (and 64 MB read at once would pass), the check tells it, the runs give the ledger's figures and keep
// the recounted state in its place.
TEST_F(FeeStateTest, AStateOfMoreSpansThanItsGoodsCanHaveOpenIsCountedFromTheLedger)
{
    expectSameFeesAsAlone({a, b});
    const QString date = QStringLiteral("2010-01-01");
    const FeeState counted = CountFeeStates(a, {date}).front();
    ASSERT_EQ(2u, counted.openSpans.size());
    const FeeSpan& span = counted.openSpans.front();
    // Each period's total and fees of a and b, from the whole ledger.
    std::vector<std::vector<double>> ledger;
    for (const Period& p : kPeriods) {
        FrmCalculation_2 alone;
        alone.SetFormMode(QStringLiteral("모두보기"), QString::fromLatin1(p.from), QString::fromLatin1(p.to));
        ASSERT_TRUE(alone.Refresh_Sheet());
        ledger.push_back({alone.GetTotal_Sum(), alone.GetTotal(a), alone.GetTotal(b)});
    }
    constexpr size_t k64Mb = size_t(64) << 20;
    const size_t spanBytes = size_t(plantedSpans(2, span.pmove_code, false, span.start).size()
                                    - plantedSpans(1, span.pmove_code, false, span.start).size());
    const struct {
        const char* name;
        size_t spans;
        bool distinct;
    } cases[] = {
        {"copies of one span, 64 MB", k64Mb / spanBytes, false},
        {"spans of movements it never had, 64 MB", k64Mb / spanBytes, true},
        {"spans of movements it never had, more than fit in a small state", size_t(kFewStateBytes) / spanBytes + 10, true},
        {"a hundred copies of one span", 100, false},
        {"two copies of one span", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE product_fee_state SET fstate_spans = ? WHERE prod_code = ? AND fstate_date = ?"),
             {plantedSpans(c.spans, span.pmove_code, c.distinct, span.start), a, date});
        DBTerminate();
        const ChildEnd end = RunWithMemoryLimit(dbPath(), size_t(48) << 20, [&] {
            const StockBalanceCheckResult check = CheckFeeStates(false);
            const QString told = QStringLiteral("fee state of prod %1 at %2: kept unreadable, counted 2 open spans").arg(a).arg(date);
            bool same = check.differences == QStringList{told};
            if (!same)
                std::fprintf(stderr, "check: %s %s\n", qUtf8Printable(check.differences.join(QLatin1Char('\n'))),
                             qUtf8Printable(check.failure));
            std::vector<std::unique_ptr<FrmCalculation_2>> runs;
            const auto shared = std::make_shared<SharedFeeSpans>();
            for (const Period& p : kPeriods) {
                runs.push_back(std::make_unique<FrmCalculation_2>());
                runs.back()->SetFormMode(QStringLiteral("모두보기"), QString::fromLatin1(p.from), QString::fromLatin1(p.to));
                runs.back()->ShareLedgerRead(shared);
            }
            for (size_t i = 0; i < runs.size(); ++i) {
                const bool ran = runs[i]->Refresh_Sheet();
                const std::vector<double> figures{runs[i]->GetTotal_Sum(), runs[i]->GetTotal(a), runs[i]->GetTotal(b)};
                if (!ran || figures != ledger[i]) {
                    std::fprintf(stderr, "%s: %s, total %.17g against %.17g\n", kPeriods[i].from, ran ? "ran" : "failed",
                                 figures[0], ledger[i][0]);
                    same = false;
                }
            }
            return same;
        });
        ASSERT_TRUE(DBConnect(dbPath(), QString()));
        EXPECT_EQ(ChildEnd::Passed, end);
        // The run kept the recounted state in its place.
        expectKeptEqualsLedger();
        EXPECT_EQ(counted.pack(),
                  DBGetValue(QStringLiteral("SELECT fstate_spans FROM product_fee_state WHERE prod_code = ? AND fstate_date = ?"),
                             {a, date})
                      .toByteArray());
    }
}

// Memory running out during the check is the check's failure: the program goes on.
TEST_F(FeeStateTest, TheCheckFailsWhenMemoryRunsOut)
{
    expectSameFeesAsAlone({a, b});
    StockBalanceCheckResult check;
    {
        const AllocationFault fault = AllocationFault::largerThan(1);
        EXPECT_NO_THROW(check = CheckFeeStates(true));
        EXPECT_TRUE(fault.failed());
    }
    EXPECT_EQ(QStringLiteral("std::bad_alloc"), check.failure);
    EXPECT_FALSE(check.rebuilt);
}

// A pass tells how far it has come, on the calling thread: (0, its steps) as it begins, then each step
// done, up to all of them; whether its goods start from their first moves or from kept states.
TEST_F(FeeStateTest, APassTellsItsProgressOnTheCallingThread)
{
    manyGoods();
    SharedFeeSpans::setThreads(3);
    for (const char* start : {"from the first moves", "from kept states"}) {
        SCOPED_TRACE(start);
        std::vector<std::pair<qint64, qint64>> told;
        bool elsewhere = false;
        const std::thread::id caller = std::this_thread::get_id();
        const auto shared = std::make_shared<SharedFeeSpans>();
        FrmCalculation_2 fees;
        fees.SetFormMode(QStringLiteral("모두보기"), QStringLiteral("2011-01-01"), QStringLiteral("2011-12-31"));
        fees.ShareLedgerRead(shared);
        shared->setProgress([&](qint64 done, qint64 total) {
            told.emplace_back(done, total);
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
        });
        ASSERT_TRUE(fees.Refresh_Sheet());
        ASSERT_FALSE(told.empty());
        const qint64 total = told.front().second;
        EXPECT_GE(total, 3) << "a step per part of the goods at least";
        ASSERT_EQ(size_t(total + 1), told.size());
        for (size_t i = 0; i < told.size(); ++i)
            EXPECT_EQ(std::make_pair(qint64(i), total), told[i]);
        EXPECT_FALSE(elsewhere);
    }
}

// The check finds a state that differs from the ledger, one that does not read and one of a goods the
// register does not hold; the rebuild makes them anew and drops the last.
TEST_F(FeeStateTest, CheckFindsTamperedStatesAndRebuildMendsThem)
{
    expectSameFeesAsAlone({a, b});
    const QByteArray other =
        DBGetValue(QStringLiteral("SELECT fstate_spans FROM product_fee_state WHERE prod_code = ?"), {b}).toByteArray();
    exec(QStringLiteral("UPDATE product_fee_state SET fstate_spans = ? WHERE prod_code = ?"), {other, a});
    exec(QStringLiteral("INSERT INTO product_fee_state (prod_code, fstate_date, fstate_spans) VALUES (?, '2011-01-01', x'0105')"),
         {b});
    exec(QStringLiteral("INSERT INTO product_fee_state (prod_code, fstate_date, fstate_spans) VALUES (999, '2010-01-01', ?)"),
         {other});

    StockBalanceCheckResult result = CheckFeeStates(false);
    ASSERT_EQ(3, result.differences.size()) << qPrintable(result.differences.join(QLatin1Char('\n')));
    EXPECT_TRUE(result.differences[0].startsWith(QStringLiteral("fee state of prod %1 at 2010-01-01: kept 1, counted 2").arg(a)))
        << qPrintable(result.differences[0]);
    EXPECT_TRUE(result.differences[1].contains(QStringLiteral("at 2011-01-01: kept unreadable")));
    EXPECT_TRUE(result.differences[2].contains(QStringLiteral("prod 999 at 2010-01-01: the goods is not in the register")));
    EXPECT_FALSE(result.rebuilt);
    EXPECT_EQ(3, CheckFeeStates(false).differences.size()) << "a check without the rebuild changes nothing";

    result = CheckFeeStates(true);
    EXPECT_TRUE(result.rebuilt);
    EXPECT_TRUE(result.failure.isEmpty());
    expectKeptEqualsLedger();
    EXPECT_EQ(0, keptStates(QStringLiteral("prod_code = 999")));
    EXPECT_EQ(3, keptStates());
    expectSameFeesAsAlone({a, b});
}

/// Another PC that tries to save a stock-in, without waiting for a lock, whenever the program's connection
/// starts a statement once a check has read its first part (a statement that reads `part`): whether a
/// save went through and the check read a part after it.
class SavesDuringACheck {
public:
    SavesDuringACheck(const QString& path, const char* part, qint64 prod, StockLocation at)
        : m_other(path), m_part(part), m_prod(prod), m_at(at)
    {
        sqlite3_trace_v2(DBNativeHandle(), SQLITE_TRACE_STMT, &SavesDuringACheck::started, this);
    }
    ~SavesDuringACheck() { sqlite3_trace_v2(DBNativeHandle(), 0, nullptr, nullptr); }
    int saved = 0;
    int refused = 0;
    bool partReadAfterASave = false;

private:
    static int started(unsigned, void* context, void*, void* text)
    {
        auto* self = static_cast<SavesDuringACheck*>(context);
        const bool part = QByteArray(static_cast<const char*>(text)).contains(self->m_part);
        if (self->m_checking && self->saved + self->refused < 6)
            self->save();
        if (part) {
            self->partReadAfterASave = self->partReadAfterASave || self->saved > 0;
            self->m_checking = true;
        }
        return 0;
    }
    void save()
    {
        const QByteArray insert =
            QStringLiteral("INSERT INTO product_move (pmove_check, billm_code, prod_code, pmove_out_site, pmove_out_client,"
                           " pmove_in_site, pmove_in_client, pmove_in_count, pmove_date_access, pmove_date_in)"
                           " VALUES ('입고', 1, %1, 1, 1, %2, %3, 1, '2009-06-01', '2009-06-01')")
                .arg(m_prod)
                .arg(m_at.site())
                .arg(m_at.client())
                .toUtf8();
        (m_other.tryExec(insert.constData()) == SQLITE_OK ? saved : refused)++;
    }
    OtherPc m_other;
    const char* m_part;
    qint64 m_prod;
    StockLocation m_at;
    bool m_checking = false;
};

// The maintenance checks read a part of the goods at a time and hold no lock between the parts: another
// PC's saves go through while they run and before they read their next part (the other PC does not wait
// at all here), and what those saves change is no difference: the balance and the kept states still
// agree with the ledger.
TEST_F(FeeStateTest, TheChecksLetOtherPcsSaveWhileTheyRun)
{
    expectSameFeesAsAlone({a, b});
    ASSERT_EQ(2, keptStates());
    for (const bool fees : {false, true}) {
        SCOPED_TRACE(fees ? "fee states" : "stock balance");
        SavesDuringACheck others(dbPath(), fees ? "FROM product_fee_state" : "FROM product_stock", a, kSite);
        const StockBalanceCheckResult result = fees ? CheckFeeStates(false, 1) : CheckStockBalance(false, 1);
        EXPECT_TRUE(result.equal()) << qPrintable(result.differences.join(QLatin1Char('\n')) + result.failure);
        EXPECT_TRUE(others.partReadAfterASave) << others.saved << " saved, " << others.refused << " refused";
    }
    EXPECT_EQ(1, keptStates()) << "the saves dropped the states of their goods";
    expectKeptEqualsLedger();
}

// An older file without the states gets their table and triggers when the schema is brought up to date;
// the first run keeps states there and a later write drops what it makes wrong.
TEST_F(FeeStateTest, UpgradeAddsTheStatesToAnOlderFile)
{
    for (const TriggerDef& trigger : FeeStateRepo::table().triggers)
        exec(QStringLiteral("DROP TRIGGER ") + trigger.name);
    exec(QStringLiteral("DROP TABLE product_fee_state"));
    // Without the table the runs read the whole ledger, with the same figures.
    expectSameFeesAsAlone({a, b});
    EXPECT_FALSE(FindSchemaGap().empty());

    ASSERT_TRUE(DBPatch());
    EXPECT_TRUE(FindSchemaGap().empty());
    EXPECT_EQ(0, keptStates());
    expectSameFeesAsAlone({a, b});
    EXPECT_EQ(2, keptStates());
    stockIn(a, kSite, QStringLiteral("2009-07-07"), 1, kMonthly);
    EXPECT_EQ(1, keptStates()) << "the write dropped the state of its goods";
    expectKeptEqualsLedger();
    expectSameFeesAsAlone({a, b});
}

// A process killed in the middle of its saves leaves the kept states as a recount gives them: each save's
// trigger drops the states in the save's own transaction.
TEST_F(FeeStateTest, KilledWriterNeverLeavesStatesAndLedgerApart)
{
    expectSameFeesAsAlone({a, b});
    const qint64 first = a;
    const qint64 second = b;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        DBTerminate();
        ASSERT_TRUE(KillWriterAfter(dbPath(), 3 + 2 * round, [&](int i) {
            g_nUserCode = 1;
            MovementRow row = MovementBuilder(i % 2 ? first : second)
                                  .kind(i % 3 ? kIn : kVoucher)
                                  .from(10, 20)
                                  .to(11, 21)
                                  .counts(1, 0, 2, 0)
                                  .dateIn(QStringLiteral("2009-0%1-15").arg(1 + i % 9))
                                  .fees(0, 1000, QStringLiteral("월당"))
                                  .row();
            row.pmove_date_access = QStringLiteral("2024-01-01");
            return SaveMovement(row, UpdateModeNew).saved;
        })) << "the writer stopped early or was not killed";

        ASSERT_TRUE(DBConnect(dbPath(), QString()));
        expectKeptEqualsLedger();
        expectSameFeesAsAlone({a, b});
    }
}

}  // namespace
