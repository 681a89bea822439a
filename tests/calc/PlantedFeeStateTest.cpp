// Kept fee states planted in the shared file by another PC, left by a damaged file or by an earlier
// build, or whose ledger another tool changed behind the triggers' back: a state that does not read back
// whole and sane, one of more spans than its goods can have open, one the ledger does not bear out
// (spans of movements it never had, of other goods or kinds, at other places or dates, holding more than
// their movement brought), and any other that is not what this build counts from the ledger as it
// stands (its tag fails) is counted from the ledger instead, without ever making room for what it
// claims: the runs give the ledger's figures and keep the recounted state in its place, tagged, and the
// check tells it. A state whose tag holds is believed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "FeeStateFixture.h"
#include "calc/rules/FeeState.h"
#include "calc/rules/FeeStateDigest.h"
#include "core/ByteCodec.h"
#include "db/DBTransaction.h"
#include "db/SchemaSync.h"
#include "support/AllocationFault.h"
#include "support/MemoryLimitedChild.h"
#include "support/ScriptedMessageService.h"

namespace {

using namespace MovementKind;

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
        expectPlantedStateCountedFromTheLedger(c.make(counted, bytes), QStringLiteral("unreadable"));
    }
    EXPECT_TRUE(testMessages().records().empty());
}

/// The key of the one movement of a goods of a kind on a date.
qint64 keyOf(qint64 prod, const QString& kind, const QString& date)
{
    return DBGetValue(QStringLiteral("SELECT pmove_code FROM product_move WHERE prod_code = ? AND pmove_check = ? AND"
                                     " pmove_date_in = ?"),
                      {prod, kind, date})
        .toLongLong();
}

// A small kept state that reads whole and sane but that the ledger does not bear out is counted from the
// ledger: spans of movements it never had (a hundred, about 3 KB, as another PC could plant them), a span
// of a movement that opened no such span (another goods' stock-in, a stock-out), or a span of its own
// movement at another place, on another date, or holding more than the movement brought (absurd
// quantities). The check tells it, and the runs give the ledger's figures and keep the recounted state in
// its place.
TEST_F(FeeStateTest, AStateTheLedgerDoesNotBearOutIsCountedFromTheLedger)
{
    // A stock-out of a before the states' date, from a place where it had nothing.
    stockOut(a, At(12, 22), QStringLiteral("2009-08-01"), 1);
    expectSameFeesAsAlone({a, b});
    const FeeState counted = CountFeeStates(a, {QStringLiteral("2010-01-01")}).front();
    ASSERT_EQ(2u, counted.openSpans.size());
    const qint64 othersStockIn = keyOf(b, kIn, QStringLiteral("2009-12-31"));
    const qint64 stockOutKey = keyOf(a, kOut, QStringLiteral("2009-08-01"));
    ASSERT_GT(othersStockIn, 1);
    ASSERT_GT(stockOutKey, 1);
    // Each with the spans the check reads it with.
    const struct {
        Planted planted;
        const char* keptSpans;
    } cases[] = {
        {{"a hundred spans of movements it never had",
          [](FeeState state, const QByteArray&) {
              const FeeSpan last = state.openSpans.back();
              for (qint64 i = 0; i < 100; ++i) {
                  state.openSpans.push_back(last);
                  state.openSpans.back().pmove_code = 900000 + i;
              }
              const QByteArray planted = state.pack();
              EXPECT_LT(planted.size(), kFewStateBytes);
              return planted;
          }},
         "102"},
        {{"a span of another goods' stock-in", spanChanged([othersStockIn](FeeSpan& s) { s.pmove_code = othersStockIn; })}, "2"},
        {{"a span of a stock-out", spanChanged([stockOutKey](FeeSpan& s) { s.pmove_code = stockOutKey; })}, "2"},
        {{"a span holding more than its movement brought", spanChanged([](FeeSpan& s) { s.quantity = 1e15; })}, "2"},
        {{"a span at another place", spanChanged([](FeeSpan& s) { s.at = At(12, 22); })}, "2"},
        {{"a span on another date", spanChanged([](FeeSpan& s) { s.start = QStringLiteral("2009-05-11"); })}, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.planted.name);
        expectPlantedStateCountedFromTheLedger(c.planted.make(counted, counted.pack()), QString::fromLatin1(c.keptSpans));
    }
    EXPECT_TRUE(testMessages().records().empty());
}

/// The span of movement `key` in a state.
FeeSpan& spanOf(FeeState& state, qint64 key)
{
    const auto span =
        std::find_if(state.openSpans.begin(), state.openSpans.end(), [key](const FeeSpan& s) { return s.pmove_code == key; });
    if (span == state.openSpans.end())
        throw std::runtime_error("no span of that movement");
    return *span;
}

/// Goods a's state changed behind the program's back after it was kept.
class ChangedStateTest : public FeeStateTest {
protected:
    /// Each change in turn, to a state kept afresh: the runs give the ledger's figures and keep the
    /// recount in the state's place, tagged. With `many` goods more, so that the runs read the states'
    /// ledgers in a pass over the whole ledger rather than through the goods index.
    void expectEachChangeCountedAgain(bool many)
    {
        const QString date = QStringLiteral("2010-01-01");
        // A stock-in of a whose goods all left before the states' date.
        stockIn(a, At(12, 22), QStringLiteral("2009-06-01"), 4, kDaily);
        stockOut(a, At(12, 22), QStringLiteral("2009-08-01"), 4);
        const qint64 monthly = keyOf(a, kIn, QStringLiteral("2009-05-10"));
        const qint64 goodsLeft = keyOf(a, kIn, QStringLiteral("2009-06-01"));
        const qint64 leaving = keyOf(a, kOut, QStringLiteral("2009-08-01"));
        const qint64 sent = keyOf(a, kVoucher, QStringLiteral("2009-11-20"));
        const auto planted = [this, date](const std::function<void(FeeState&)>& change) {
            return std::function<void()>([this, date, change] {
                FeeState state = CountFeeStates(a, {date}).front();
                change(state);
                exec(QStringLiteral("UPDATE product_fee_state SET fstate_spans = ? WHERE prod_code = ? AND fstate_date = ?"),
                     {state.pack(), a, date});
            });
        };
        const auto byTool = [this](const QString& sql) {
            return std::function<void()>([this, sql] { AnotherTool(dbPath()).exec(sql); });
        };
        constexpr double kBelow2To53 = 9007199254740990.0;
        const struct {
            const char* name;
            std::function<void()> change;
        } cases[] = {
            {"spans priced a thousand times over", planted([](FeeState& state) {
                 for (FeeSpan& span : state.openSpans) {
                     span.pmove_price_month *= 1000;
                     span.pmove_price_day *= 1000;
                 }
             })},
            {"a span of a stock-in whose goods had left", planted([goodsLeft](FeeState& state) {
                 FeeSpan span = state.openSpans.front();
                 span.pmove_code = goodsLeft;
                 span.at = At(12, 22);
                 span.quantity = 4;
                 span.start = QStringLiteral("2009-06-01");
                 span.pmove_price_md = kDaily.basis;
                 span.pmove_price_month = kDaily.perMonth;
                 span.pmove_price_day = kDaily.perDay;
                 span.pmove_date_end.clear();
                 const auto later = std::find_if(state.openSpans.begin(), state.openSpans.end(),
                                                 [&span](const FeeSpan& s) { return s.start > span.start; });
                 state.openSpans.insert(later, span);
             })},
            {"the part a voucher took away put back",
             planted([monthly](FeeState& state) { spanOf(state, monthly).quantity = 10; })},
            {"a span left out", planted([sent](FeeState& state) {
                 std::erase_if(state.openSpans, [sent](const FeeSpan& s) { return s.pmove_code == sent; });
             })},
            {"prices just below 2^53", planted([kBelow2To53](FeeState& state) {
                 for (FeeSpan& span : state.openSpans) {
                     span.pmove_price_month = kBelow2To53;
                     span.pmove_price_day = kBelow2To53;
                 }
             })},
            {"a span holding less than its movement brought",
             planted([monthly](FeeState& state) { spanOf(state, monthly).quantity = 6; })},
            {"another goods' state with its tag",
             [this, date] {
                 exec(QStringLiteral("UPDATE product_fee_state SET (fstate_spans, fstate_digest) = (SELECT fstate_spans,"
                                     " fstate_digest FROM product_fee_state WHERE prod_code = ? AND fstate_date = ?)"
                                     " WHERE prod_code = ? AND fstate_date = ?"),
                      {b, date, a, date});
             }},
            {"kept by an earlier build, without a tag",
             [this] { exec(QStringLiteral("UPDATE product_fee_state SET fstate_digest = NULL WHERE prod_code = ?"), {a}); }},
            {"a price corrected by another tool",
             byTool(QStringLiteral("UPDATE product_move SET pmove_price_month = 45000.75 WHERE pmove_code = %1").arg(monthly))},
            {"a date corrected by another tool",
             byTool(QStringLiteral("UPDATE product_move SET pmove_date_in = '2010-02-01' WHERE pmove_code = %1").arg(sent))},
            {"a stock-out's count corrected by another tool",
             byTool(QStringLiteral("UPDATE product_move SET pmove_out_count = 1 WHERE pmove_code = %1").arg(leaving))},
            {"a stock-out deleted by another tool",
             byTool(QStringLiteral("DELETE FROM product_move WHERE pmove_code = %1").arg(leaving))},
        };
        std::vector<qint64> runsGoods{a, b};
        if (many)
            for (qint64 g : quietGoods(100))
                runsGoods.push_back(g);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            exec(QStringLiteral("DELETE FROM product_fee_state"));
            expectSameFeesAsAlone(runsGoods);
            ASSERT_EQ(CountKeptStates(a, {date}).front().bytes, keptState(a, date).first);
            c.change();
            {
                const LedgerPasses passes;
                expectSameFeesAsAlone(runsGoods);
                EXPECT_EQ(many ? 1 : 0, passes.count) << "the states' ledgers read in a pass over the ledger";
            }
            const FeeStateRepo::KeptState counted = CountKeptStates(a, {date}).front();
            EXPECT_EQ(std::make_pair(counted.bytes, counted.digest), keptState(a, date)) << "kept anew";
            expectKeptEqualsLedger();
        }
        EXPECT_TRUE(testMessages().records().empty());
    }
};

// A kept state is believed only while it is the one this build counts from the ledger as it stands.
// Changed behind the program's back after it was kept (planted by another PC: priced a thousand times
// over, a span of a stock-in whose goods had left, the part a voucher took away put back, a span left
// out, prices just below 2^53, a span holding less than its movement brought, another goods' state with
// its tag; kept by an earlier build, without a tag; or its ledger corrected by another tool with the
// triggers off: a price, a date, a stock-out's count, a stock-out deleted), it is counted from the
// ledger: the runs give the ledger's figures and keep the recount in its place, tagged. With few goods,
// whose states' ledgers the goods index reads...
TEST_F(ChangedStateTest, AStateThatIsNotWhatTheLedgerCountsIsCountedAgainAndKeptAnew)
{
    expectEachChangeCountedAgain(false);
}

// ... and with many, whose ledgers one pass over the whole ledger reads.
TEST_F(ChangedStateTest, AStateThatIsNotWhatTheLedgerCountsIsCountedAgainInAPassOverTheLedger)
{
    expectEachChangeCountedAgain(true);
}

// A state whose tag holds is believed: the runs start from it rather than from the goods' first moves,
// and leave it kept. A tag made by the program's own hand holds for a state that differs from a recount
// (a span holding less than its movement brought, here) as only someone who reads the program makes
// one; only the maintenance check, which recounts every state, finds it. Alike for a state at the date
// the runs start from and at an earlier one (from which they go on to that date, keeping what they
// reach there), and when the goods index reads the states' ledgers or a pass over the whole ledger does.
TEST_F(FeeStateTest, AStateWhoseTagHoldsIsBelieved)
{
    const QString runsDate = QStringLiteral("2010-01-01");
    std::vector<qint64> runsGoods{a, b};
    for (const bool many : {false, true}) {
        SCOPED_TRACE(many ? "many goods" : "few goods");
        if (many)
            for (qint64 g : quietGoods(100))
                runsGoods.push_back(g);
        // The runs' own date, the states kept by a run; an earlier one, states kept of every goods.
        for (const QString& date : {runsDate, QStringLiteral("2009-07-01")}) {
            SCOPED_TRACE(qPrintable(date));
            exec(QStringLiteral("DELETE FROM product_fee_state"));
            if (date == runsDate)
                expectSameFeesAsAlone(runsGoods);
            else
                for (qint64 g : runsGoods)
                    keepCounted(g, date);
            std::vector<FeeDigest> ledgers;
            FeeState state = CountFeeStates(a, {date}, &ledgers).front();
            ASSERT_EQ(date == runsDate ? 7 : 10, state.openSpans.front().quantity);
            state.openSpans.front().quantity = 6;
            const QByteArray planted = state.pack();
            const QByteArray tag = StateTag(a, date.toUtf8(), ledgers.front(), planted).bytes();
            exec(QStringLiteral("UPDATE product_fee_state SET fstate_spans = ?, fstate_digest = ? WHERE prod_code = ? AND"
                                " fstate_date = ?"),
                 {planted, tag, a, date});
            FrmCalculation_2 alone;
            alone.SetFormMode(QStringLiteral("모두보기"), runsDate, QStringLiteral("2010-12-31"));
            ASSERT_TRUE(alone.Refresh_Sheet());
            FrmCalculation_2 shared;
            shared.SetFormMode(QStringLiteral("모두보기"), runsDate, QStringLiteral("2010-12-31"));
            shared.ShareLedgerRead(std::make_shared<SharedFeeSpans>());
            {
                const LedgerPasses passes;
                ASSERT_TRUE(shared.Refresh_Sheet());
                EXPECT_EQ(many ? 1 : 0, passes.count) << "the states' ledgers read in a pass over the ledger";
            }
            EXPECT_LT(shared.GetTotal(a), alone.GetTotal(a));
            EXPECT_EQ(alone.GetTotal(b), shared.GetTotal(b));
            EXPECT_EQ(std::make_pair(planted, tag), keptState(a, date));
            QStringList differences{QStringLiteral("fee state of prod %1 at %2: kept %3, counted %3 open spans")
                                        .arg(a)
                                        .arg(date)
                                        .arg(state.openSpans.size())};
            // What the runs reached from the earlier state and kept at their own date differs likewise.
            if (date != runsDate)
                differences.append(
                    QStringLiteral("fee state of prod %1 at %2: kept 2, counted 2 open spans").arg(a).arg(runsDate));
            EXPECT_EQ(differences, CheckFeeStates(false).differences);
        }
    }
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
            const QString told =
                QStringLiteral("fee state of prod %1 at %2: kept unreadable, counted 2 open spans").arg(a).arg(date);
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

// Another tool drops the kept states' table, or their tag's column, while the program runs (as a database
// browser can). Whichever comes first: the reports give the whole ledger's figures at once and what the tool
// dropped is made again after their reads, or a clerk's save of a movement makes it again in its own
// transaction (the movements' triggers write the table) and is stored; the saves and the kept states go on,
// without a start in between.
TEST_F(FeeStateTest, ReportsAndSavesGoOnAtOnceAfterAnotherToolDroppedTheKeptStates)
{
    const struct {
        const char* drop;
        bool saveFirst;
    } cases[] = {
        {"ALTER TABLE product_fee_state DROP COLUMN fstate_digest", false},
        {"DROP TABLE product_fee_state", false},
        {"DROP TABLE product_fee_state", true},
        {"ALTER TABLE product_fee_state DROP COLUMN fstate_digest", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.drop) + (c.saveFirst ? ", a save first" : ", a report first"));
        expectSameFeesAsAlone({a, b});
        {
            AnotherTool tool(dbPath());
            tool.exec(QString::fromUtf8(c.drop));
        }
        testMessages().clear();
        if (c.saveFirst) {
            DBTransaction save;
            stockIn(a, kSite, QStringLiteral("2011-05-05"), 1, kMonthly);
            save.commit();
        } else {
            expectSameFeesAsAlone({a, b});
        }
        EXPECT_TRUE(testMessages().boxTexts().isEmpty()) << testMessages().boxTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(FindSchemaGap().empty()) << "not made again";
        if (!c.saveFirst)
            stockIn(a, kSite, QStringLiteral("2011-05-05"), 1, kMonthly);
        expectSameFeesAsAlone({a, b});
        EXPECT_GT(keptStates(), 0);
        expectKeptEqualsLedger();
    }
}

}  // namespace
