// The equipment-fee calculator: billable months and days of a span, the spans built from the ledger in
// date order, the locations that earn nothing, fees per unit, and the failure contract.
#include <gtest/gtest.h>

#include <QDate>
#include <algorithm>
#include <iterator>
#include <random>

#include "SettlementFixture.h"
#include "calc/rules/EquipmentFees.h"
#include "calc/rules/FrmCalculation_2.h"
#include "core/TextPool.h"
#include "support/ScriptedMessageService.h"

namespace {

using namespace MovementKind;

// The numbers are the month price and the day price. A hundred a month makes an expected total a
// count of unit months, and the terms that charge nothing let a test move goods on without adding
// fees where they arrive.
const Terms kMonthly100{QStringLiteral("월당"), 100, 0, {}};
const Terms kNotCharged{QStringLiteral("미적용"), 0, 0, {}};

// The day cases follow one count: in a span over several months the first and the last month count
// their own days, at most 30, and each month between counts 30. From 20 March to 31 December that
// is 12 + 8 × 30 + 30 = 282. A span inside one month counts its real days, so July alone gives 31.
// By the month, a month counts once the span covers at least 5 of its days.
TEST(EquipmentFeeCountTest, MonthsDaysAndFeesOfASpan)
{
    struct Case {
        const char* name;
        QString start, returned, feeEnd, basis, periodStart, periodEnd;
        // With one unit and a day price of 1, the fee of a daily case is the number of days
        // itself.
        double fee;  // quantity 1, month price 100, day price 1
    };
    const QString y0 = QStringLiteral("2010-01-01");
    const QString y1 = QStringLiteral("2010-12-31");
    // An empty return or fee end leaves the span open up to the period's end, and the earliest end
    // that is set closes it. The February cases show the threshold of 5 days at both ends: 25
    // February to 4 March 2012 has 5 days in February and 4 in March, so one month; in 2011 it has
    // 4 and 4, so none.
    const Case cases[] = {
        {"open from 03-20, monthly: March to December", "2010-03-20", "", "", "월당", y0, y1, 1000},
        {"open from 03-20, daily: 12 + 8 × 30 + 30", "2010-03-20", "", "", "일당", y0, y1, 282},
        {"daily from 01-01 to 03-10", "2010-01-01", "2010-03-10", "", "일당", y0, y1, 70},
        {"open all year, monthly", "2009-05-01", "", "", "월당", y0, y1, 1200},
        {"open all year, daily", "2009-05-01", "", "", "일당", y0, y1, 360},
        {"July alone, monthly", "2009-05-01", "", "", "월당", "2010-07-01", "2010-07-31", 100},
        {"July alone counts its 31 days", "2009-05-01", "", "", "일당", "2010-07-01", "2010-07-31", 31},
        {"June from the 27th: 4 days, no month", "2010-06-27", "", "", "월당", "2010-06-01", "2010-06-30", 0},
        {"June from the 26th: 5 days, one month", "2010-06-26", "", "", "월당", "2010-06-01", "2010-06-30", 100},
        {"returned in an earlier year", "2009-03-01", "2009-11-30", "", "월당", y0, y1, 0},
        {"returned before the period", "2010-01-01", "2010-03-15", "", "일당", "2010-06-01", "2010-06-30", 0},
        {"fee end before the start: nothing, never negative", "2010-06-20", "", "2010-06-10", "일당", "2010-06-01", "2010-06-30",
         0},
        {"fee end ends the span", "2010-01-01", "", "2010-04-30", "월당", y0, y1, 400},
        {"not charged", "2010-01-01", "", "", "미적용", y0, y1, 0},
        {"no basis", "2010-01-01", "", "", "", y0, y1, 0},
        {"unknown basis", "2010-01-01", "", "", "주당", y0, y1, 0},
        {"no start date counts from the period's start", "", "", "", "월당", y0, y1, 1200},
        {"leap February alone counts 29 days", "2011-05-01", "", "", "일당", "2012-02-01", "2012-02-29", 29},
        {"February of a common year, 28 days", "2009-05-01", "", "", "일당", "2010-02-01", "2010-02-28", 28},
        {"from 02-25 of a leap year: 5 days, one month", "2012-02-25", "2012-03-04", "", "월당", y0, "2012-12-31", 100},
        {"from 02-25 of a common year: 4 days, no month", "2011-02-25", "2011-03-04", "", "월당", y0, "2011-12-31", 0},
        {"from 01-31 over a year end: 1 + 30 × 11 + 3", "2011-01-31", "2012-01-03", "", "일당", "2011-01-01", "2012-12-31", 334},
        {"from 01-02, 30 days at most in the first month", "2011-01-02", "2011-02-10", "", "일당", "2011-01-01", "2011-12-31",
         40},
        {"a start that is no date counts nothing", "2010-02-30", "", "", "일당", y0, y1, 0},
        {"one day", "2010-07-31", "2010-07-31", "", "일당", y0, y1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeeSpan span;
        span.quantity = 1;
        span.pmove_price_month = 100;
        span.pmove_price_day = 1;
        span.pmove_price_md = c.basis;
        span.start = c.start;
        span.returned = c.returned;
        span.pmove_date_end = c.feeEnd;
        // A span without a fee and a span with a fee of 0 are taken as equal here.
        EXPECT_EQ(c.fee, SpanFee(span, c.periodStart, c.periodEnd).value_or(0));
    }
}

/// A text's UTF-8 bytes, kept for the moves that view them.
QByteArrayView Kept(const QString& text)
{
    // A move holds only views, so the bytes of the temporary from toUtf8() need an owner that
    // outlives it. The static pool lasts to the end of the program, and the views stay usable in
    // whatever order moves are built and dropped.
    static TextPool texts;
    return texts.utf8()[texts.id(text.toUtf8())];
}

// The goods are always item 5, because the spans are kept per goods item and these tests follow
// one. No prices are set, since the tests that use this compare quantities and dates, not fees.
FeeMove Move(FeeMove::Kind kind, qint64 pmove, StockLocation from, StockLocation to, const QString& date, double count)
{
    FeeMove m;
    m.pmove_code = pmove;
    m.prod_code = 5;
    m.kind = kind;
    m.out_site = from.site();
    m.out_client = from.client();
    m.in_site = to.site();
    m.in_client = to.client();
    // Only a stock-in carries its count in the in field. A voucher carries it in the out field,
    // and the units that arrive at its destination are read from there too.
    if (kind == FeeMove::StockIn)
        m.in = count;
    else
        m.out = count;
    m.priceMd = Kept(QStringLiteral("월당"));
    m.dateIn = Kept(date);
    return m;
}

// Open spans of 2 units (from 01-10) and 1 unit (from 02-05) at the site, then one move out.
TEST(EquipmentFeeSpanTest, MovesOutCloseOpenSpansStartedOnOrBeforeTheirDate)
{
    struct Case {
        const char* name;
        QString date;
        double quantity;
        std::vector<std::pair<double, QString>> spans;  // quantity, returned
    };
    const QString d = QStringLiteral("2010-03-01");
    // The oldest span is closed first. Of a move of 1 out of 2 + 1, the first span is split into 1
    // returned and 1 open, and the open rest keeps its place before the later span. A move dated
    // 20 January finds only the 2 units of 10 January; the third unit it asks for is dropped, and
    // the span of 5 February stays untouched.
    const Case cases[] = {
        {"equal to the first", d, 2, {{2, d}, {1, {}}}},
        {"larger closes both", d, 3, {{2, d}, {1, d}}},
        {"smaller splits the first, the rest right after it", d, 1, {{1, d}, {1, {}}, {1, {}}}},
        {"larger than all drops the rest", d, 5, {{2, d}, {1, d}}},
        {"dated between the starts closes the first only",
         QStringLiteral("2010-01-20"),
         3,
         {{2, QStringLiteral("2010-01-20")}, {1, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The kept period starts before every move, so no closed span is dropped and the full list
        // can be compared.
        FeeSpanBuilder builder(QStringLiteral("2010-01-01"));
        builder.add(Move(FeeMove::StockIn, 2, StockLocation::none(), kSite, QStringLiteral("2010-01-10"), 2), QString());
        builder.add(Move(FeeMove::StockIn, 3, StockLocation::none(), kSite, QStringLiteral("2010-02-05"), 1), QString());
        builder.add(Move(FeeMove::StockOut, 4, kSite, StockLocation::none(), c.date, c.quantity), QString());
        std::vector<std::pair<double, QString>> spans;
        for (const FeeSpan& s : builder.finish())
            spans.emplace_back(s.quantity, s.returned);
        EXPECT_EQ(c.spans, spans);
    }
}

/// The spans of one goods item by the rule stated plainly: a move out reads every span of the goods in
/// order, and the rest of a split span is put right after it in the list.
struct PlainSpans {
    // The source is closed before the destination is opened, so a move from a place to itself
    // closes older spans and not the one it opens. Dates are compared as text, which orders
    // year-month-day dates correctly and puts the empty date before all others.
    void add(const FeeMove& move)
    {
        const bool arrivalOnly = move.kind == FeeMove::StockIn;
        const QString date = QString::fromUtf8(move.dateIn);
        if (!arrivalOnly) {
            const StockLocation source(SiteCode(move.out_site), ClientCode(move.out_client));
            double q = move.out;
            bool closed = false;
            for (size_t i = 0; i < spans.size() && q > 0; ++i) {
                FeeSpan& span = spans[i];
                // Skips spans already returned, spans at other places and spans that start after
                // the move. A move on the empty date can therefore meet only spans that start on
                // the empty date too.
                if (!span.returned.isEmpty() || !(span.at == source) || span.start > date)
                    continue;
                closed = true;
                if (span.quantity <= q) {
                    q -= span.quantity;
                    // On the empty date this leaves the field empty, so the span still counts as
                    // open although the move has used up its quantity.
                    span.returned = date;
                    continue;
                }
                // Copied before the span is changed, so the rest keeps the start, the terms and
                // the movement key and has no return date.
                FeeSpan rest = span;
                rest.quantity = span.quantity - q;
                span.quantity = q;
                span.returned = date;
                q = 0;
                // The insertion may move the vector's storage and leave the span reference
                // dangling, so the span is finished before it. The rest is not visited by this
                // move, since q is already 0 and ends the loop.
                spans.insert(spans.begin() + qsizetype(i) + 1, rest);
            }
            // Spans returned before the kept period are dropped only when a dated move before that
            // period has closed something. Spans handed over already closed therefore stay in the
            // list until such a move comes, and the builder has to agree on that moment as well.
            if (closed && !date.isEmpty() && date < keepFrom)
                std::erase_if(spans, [this](const FeeSpan& s) { return !s.returned.isEmpty() && s.returned < keepFrom; });
        }
        const StockLocation destination(SiteCode(move.in_site), ClientCode(move.in_client));
        // Stock-outs end here, as do moves to other places that earn nothing; by now their source
        // has already been closed.
        if (!IsChargedLocation(destination))
            return;
        FeeSpan span;
        span.pmove_code = move.pmove_code;
        span.prod_code = move.prod_code;
        span.at = destination;
        // The whole count arrives, even when the spans at the source covered only part of it.
        span.quantity = arrivalOnly ? move.in : move.out;
        span.pmove_price_md = QString::fromUtf8(move.priceMd);
        span.start = date;
        spans.push_back(span);
    }
    QString keepFrom;
    std::vector<FeeSpan> spans;
};

/// A span as a line: every field that the builder sets, numbers bit for bit.
QString Line(const FeeSpan& s)
{
    // Seventeen significant digits tell any two different doubles apart, so equal lines mean equal
    // quantities and a rounding difference would show.
    return QStringLiteral("%1 %2 %3/%4 %5 %6 %7 %8")
        .arg(s.pmove_code)
        .arg(s.prod_code)
        .arg(s.at.site())
        .arg(s.at.client())
        .arg(QString::asprintf("%.17g", s.quantity), s.pmove_price_md, s.start, s.returned);
}

/// Where two lists of spans part: "" when they are equal.
QString Difference(const std::vector<FeeSpan>& expected, const std::vector<FeeSpan>& actual)
{
    // Runs to the end of the longer list, so a list that merely stops early also differs. Only the
    // first difference is returned, as one span too many shifts all that follow.
    for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const QString e = i < expected.size() ? Line(expected[i]) : QStringLiteral("none");
        const QString a = i < actual.size() ? Line(actual[i]) : QStringLiteral("none");
        if (e != a)
            return QStringLiteral("span %1 of %2/%3: expected %4, got %5")
                .arg(i)
                .arg(expected.size())
                .arg(actual.size())
                .arg(e, a);
    }
    return {};
}

// A busy goods item (thousands of moves over several places, stock arriving in batches and leaving in
// smaller lots, so that spans are split again and again, and every location that earns nothing): the
// builder keeps the spans of the rule stated plainly, in the same order, at every point and at the end;
// also with moves that precede the spans they meet, moves on the empty date, a period kept from the
// middle of the moves, and a start from spans some of which are closed.
TEST(EquipmentFeeSpanTest, ABusyItemsSpansAreThoseOfTheRuleStatedPlainly)
{
    struct Case {
        const char* name;
        /// One move in so many is dated some days back (0: none), one in so many on the empty date.
        unsigned back;
        unsigned empty;
        const char* keepFrom;
        // Starts both sides from a prepared list through resume() instead of from nothing.
        bool resumed;
    };
    const Case cases[] = {
        {"in date order, the whole history kept", 0, 0, "2000-01-01", false},
        {"in date order, kept from the middle", 0, 0, "2012-06-01", false},
        {"some moves before the spans they meet", 7, 0, "2012-06-01", false},
        {"some moves on the empty date", 0, 11, "2012-06-01", false},
        {"from spans open and closed, before and in the kept period", 5, 13, "2012-06-01", true},
    };
    // The first four places earn fees; the last three, the place outside the ledger and two
    // pairings of the depot, open no span.
    const StockLocation places[] = {At(100, 30),           At(101, 30), At(102, 31), At(103, 32),
                                    StockLocation::none(), At(2, 2),    At(2, 7)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixed seed makes a failing move number repeatable. The values are reduced with % and
        // not through the library's distributions, whose results may differ from one
        // implementation to another.
        std::mt19937 random(11u);
        PlainSpans plain{QString::fromLatin1(c.keepFrom), {}};
        FeeSpanBuilder builder(plain.keepFrom);
        if (c.resumed) {
            // Forty spans start on consecutive days from 1 January 2010, before the first move.
            // Each fourth one is closed, in March of 2011, 2012 or 2013 in turn, so with the kept
            // period starting in June 2012 seven lie before it and three inside. Their keys run
            // from 1 to 40 and cannot meet those of the moves, which start at 100.
            for (int i = 0; i < 40; ++i) {
                FeeSpan s;
                s.pmove_code = 1 + i;
                s.prod_code = 5;
                s.at = places[i % 4];
                s.quantity = 1 + i % 3;
                s.start = QDate(2010, 1, 1).addDays(i).toString(Qt::ISODate);
                if (i % 4 == 3)
                    s.returned = QDate(2011 + i % 3, 3, 1).toString(Qt::ISODate);
                plain.spans.push_back(s);
            }
            builder.resume(5, plain.spans);
        }
        QDate day(2010, 6, 1);
        for (int i = 0; i < 6000; ++i) {
            // One move in three, on average, starts a new day, so many moves share a date and
            // their order alone decides. The 6000 moves cover roughly 2000 days, into 2015, well
            // past the start of the kept period.
            if (random() % 3 == 0)
                day = day.addDays(1);
            QString date = day.toString(Qt::ISODate);
            // The zero test also guards the %, which must not divide by 0. The cast comes before
            // the minus sign because the generator's values are unsigned and would wrap instead of
            // going back in time.
            if (c.back && random() % c.back == 0)
                date = day.addDays(-int(random() % 40)).toString(Qt::ISODate);
            if (c.empty && random() % c.empty == 0)
                date.clear();
            const unsigned kind = random() % 5;
            // Both places are drawn from all seven, so a move may leave a place that holds nothing
            // or go back to where it came from.
            const StockLocation from = places[random() % 7];
            const StockLocation to = places[random() % 7];
            // Batches of up to 40 in, lots of 1 to 6 (some of a half) out or on to another place.
            const double lot = 1 + double(random() % 6) + (random() % 4 == 0 ? 0.5 : 0);
            // Two moves in five bring stock in, two pass it on and one takes it out. As batches
            // are larger than lots, open spans pile up and most lots split one.
            const FeeMove m = kind < 2 ? Move(FeeMove::StockIn, 100 + i, StockLocation::none(), to, date, double(1 + random() % 40))
                              : kind < 4 ? Move(FeeMove::VoucherItem, 100 + i, from, to, date, lot)
                                         : Move(FeeMove::StockOut, 100 + i, from, StockLocation::none(), date, lot);
            plain.add(m);
            builder.add(m, QString());
            // The two intervals share no factor, so the full list and the list of open spans are
            // checked at different moves. Checking along the way also shows that reading the
            // builder's state does not disturb the moves that follow, and points near the move
            // where the lists part.
            if (i % 499 == 0) {
                ASSERT_EQ(QString(), Difference(plain.spans, builder.current())) << "after move " << i;
            } else if (i % 701 == 0) {
                // Filtered from the plain list in its order, so openSpans() is held to the order
                // of the spans and not only to their contents.
                std::vector<FeeSpan> open;
                std::copy_if(plain.spans.begin(), plain.spans.end(), std::back_inserter(open),
                             [](const FeeSpan& s) { return s.returned.isEmpty(); });
                ASSERT_EQ(QString(), Difference(open, builder.openSpans())) << "after move " << i;
            }
        }
        EXPECT_EQ(QString(), Difference(plain.spans, builder.finish()));
    }
}

class FrmCalculation_2Test : public SettlementFixture {
protected:
    // Each call reads the ledger anew with its own calculator, so it can be repeated after more
    // moves are inserted. A goods key of -1 asks for the sum over all goods of the chosen class.
    double yearTotal(const QString& cls = QStringLiteral("모두보기"), qint64 prod = -1)
    {
        FrmCalculation_2 calc;
        calc.SetFormMode(cls, QStringLiteral("2010-01-01"), QStringLiteral("2010-12-31"));
        EXPECT_TRUE(calc.Refresh_Sheet());
        return calc.GetTotal(prod);
    }
};

TEST_F(FrmCalculation_2Test, ReturnsCloseTheSpansOfTheirDate)
{
    const qint64 unit = goods(QStringLiteral("굴착기"), QStringLiteral("중장비"));
    stockIn(unit, kSite, QStringLiteral("2010-01-05"), 1, kMonthly100);
    // The ten days of February are enough for a full month, so the first stay earns 200.
    stockOut(unit, kSite, QStringLiteral("2010-02-10"), 1);
    stockIn(unit, kSite, QStringLiteral("2010-06-01"), 1, kMonthly100);
    // The voucher ends the second stay on 1 August. That single day is below the 5 days a month
    // needs, so only June and July count.
    voucher(unit, kSite, kOtherSite, QStringLiteral("2010-08-01"), 1, kNotCharged);
    // January, February, June and July at the site; nothing where it went.
    EXPECT_EQ(400, yearTotal());
}

TEST_F(FrmCalculation_2Test, NoFeesWhereGoodsLeftTheLedgerOrStandAtTheDepot)
{
    const qint64 unit = goods(QStringLiteral("지게차"), QStringLiteral("중장비"));
    stockIn(unit, kSite, QStringLiteral("2010-01-01"), 1, kMonthly100);
    // A fee change on 06-30: the stock-out to (1, 1) and the stock-in, both with the new terms.
    const Terms changed{QStringLiteral("월당"), 200, 0, {}};
    move(kOut, unit, kSite, StockLocation::none(), QStringLiteral("2010-06-30"), 1, 0, 0, 0, changed);
    stockIn(unit, kSite, QStringLiteral("2010-06-30"), 1, changed);
    // On 30 June the old span ends and the new one begins. June is charged once, at the old price,
    // because the new span has only one day in it. Had the stock-out opened a span at its
    // destination, the total would be higher.
    EXPECT_EQ(6 * 100 + 6 * 200, yearTotal());

    // Vouchers to the depot, paired with client 2 or 7, earn nothing there.
    const qint64 other = goods(QStringLiteral("발전기"), QStringLiteral("소형장비"));
    voucher(other, kOtherSite, At(2, 2), QStringLiteral("2010-01-01"), 1, kMonthly100);
    voucher(other, kOtherSite, kVoucherDepot, QStringLiteral("2010-01-01"), 1, kMonthly100, 1);
    // Purchases and sales open and close nothing.
    move(kPurchase, other, StockLocation::none(), kOtherSite, QStringLiteral("2010-01-01"), 0, 0, 1, 0, kMonthly100);
    // Had the purchase opened a span at the other site, its monthly terms would have earned 1200
    // here.
    EXPECT_EQ(0, yearTotal(QStringLiteral("소형장비")));
    const qint64 sold = goods(QStringLiteral("판매 물품"), QStringLiteral("측량기"));
    stockIn(sold, kOtherSite, QStringLiteral("2010-01-01"), 1, kMonthly100);
    move(kSale, sold, kOtherSite, StockLocation::none(), QStringLiteral("2010-03-01"), 1, 0, 0, 0);
    // Had the sale closed the span on 1 March, only January and February would be left, 200 in
    // place of 1200.
    EXPECT_EQ(1200, yearTotal(QStringLiteral("측량기")));
}

TEST_F(FrmCalculation_2Test, FeesPerUnitAndASplitChangesNoTotal)
{
    struct Case {
        const char* name;
        QString returnDate;
        double total;
    };
    // Ten days of June make it a full month for the returned unit: 1 × 6 × 100 + 2 × 12 × 100 =
    // 3000. A return on 31 December splits the span as well, but both parts still earn all twelve
    // months.
    const Case cases[] = {
        {"no return: 3 × 12", "", 3600},
        {"1 returned 06-10: 1 × 6 + 2 × 12", "2010-06-10", 3000},
        {"1 returned on the last day", "2010-12-31", 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the moves only. The goods of earlier cases remain in the same class, but without
        // moves they have no spans and add nothing.
        exec(QStringLiteral("DELETE FROM product_move WHERE pmove_code > 1"));
        const qint64 prod = goods(QStringLiteral("비계"), QStringLiteral("자 재"));
        stockIn(prod, kSite, QStringLiteral("2010-01-01"), 3, kMonthly100);
        if (!c.returnDate.isEmpty())
            stockOut(prod, kSite, c.returnDate, 1);
        EXPECT_EQ(c.total, yearTotal(QStringLiteral("자 재")));
    }
}

TEST_F(FrmCalculation_2Test, TotalsByGoodsAndClassOnOneInstance)
{
    const qint64 a = goods(QStringLiteral("A"), QStringLiteral("중장비"));
    const qint64 b = goods(QStringLiteral("B"), QStringLiteral("중장비"));
    const qint64 c = goods(QStringLiteral("C"), QStringLiteral("자 재"));
    stockIn(a, kSite, QStringLiteral("2010-01-01"), 1, kMonthly100);
    stockIn(b, kSite, QStringLiteral("2010-07-01"), 2, kMonthly100);
    stockIn(c, kSite, QStringLiteral("2010-01-01"), 1, {QStringLiteral("일당"), 0, 10, {}});

    FrmCalculation_2 calc;
    // Asking before the first refresh is allowed and gives 0.
    EXPECT_EQ(0, calc.GetTotal_Sum());
    calc.SetFormMode(QStringLiteral("중장비"), QStringLiteral("2010-01-01"), QStringLiteral("2010-12-31"));
    ASSERT_TRUE(calc.Refresh_Sheet());
    EXPECT_EQ(1200, calc.GetTotal(a));
    // Two units for July to December, 2 × 6 × 100, which happens to equal the one unit of A over
    // the whole year.
    EXPECT_EQ(1200, calc.GetTotal(b));
    // The goods C do have fees, 360 days at 10, but lie outside the class that was read.
    EXPECT_EQ(0, calc.GetTotal(c));
    EXPECT_EQ(2400, calc.GetTotal(-1));
    EXPECT_EQ(2400, calc.GetTotal_Sum());
    calc.SetFormMode(QStringLiteral("자 재"), QStringLiteral("2010-01-01"), QStringLiteral("2010-12-31"));
    ASSERT_TRUE(calc.Refresh_Sheet());
    // A second refresh replaces the totals of the first: the sum is the 3600 of C alone, not 6000.
    EXPECT_EQ(3600, calc.GetTotal_Sum());
    calc.SetFormMode(QStringLiteral("자재"), QStringLiteral("2010-01-01"), QStringLiteral("2010-12-31"));
    ASSERT_TRUE(calc.Refresh_Sheet());
    // A class that matches no goods is no failure: the refresh succeeds and the totals of the run
    // before are gone.
    EXPECT_EQ(0, calc.GetTotal_Sum());
    EXPECT_EQ(6000, yearTotal());
}

TEST_F(FrmCalculation_2Test, FailingReadGivesNoTotals)
{
    const qint64 a = goods(QStringLiteral("A"), QStringLiteral("중장비"));
    stockIn(a, kSite, QStringLiteral("2010-01-01"), 1, kMonthly100);
    FrmCalculation_2 calc;
    calc.SetFormMode(QStringLiteral("모두보기"), QStringLiteral("2010-01-01"), QStringLiteral("2010-12-31"));
    // The first run has to succeed, so that there are totals which the failing run must clear.
    ASSERT_TRUE(calc.Refresh_Sheet());
    EXPECT_EQ(1200, calc.GetTotal_Sum());
    exec(QStringLiteral("DROP TABLE product"));
    EXPECT_FALSE(calc.Refresh_Sheet());
    EXPECT_TRUE(calc.failure().has_value());
    // The 1200 of the earlier run must not survive the failure, or a caller that overlooks it
    // would show old fees as current ones.
    EXPECT_EQ(0, calc.GetTotal_Sum());
    EXPECT_TRUE(testMessages().records().empty());
}

}  // namespace
