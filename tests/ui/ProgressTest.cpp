/*
 * Tests a two-level progress display: the inner bar fills again and again while the outer bar
 * counts its rounds. ProgressCounter splits a total into the two maxima and a remainder and moves
 * both values with each step; FrmProgress puts them into two QProgressBars. The values must be
 * exact after every step, while painting is held back by an interval measured on Clock. The
 * fixture sets that clock and the tests advance it by hand, so whether a step paints does not
 * depend on the machine's speed.
 */
#include <QProgressBar>
#include <QTest>
#include <vector>

#include <gtest/gtest.h>

#include "core/Clock.h"
#include "ui/FrmProgress.h"
#include "ui/ProgressCounter.h"
#include "support/Readiness.h"

namespace {

struct MaxValCase {
    const char* name;
    qint64 maxval;
    int innerMax;
    int outerMax;
    int remainder;
};

TEST(ProgressCounterTest, MaximaByMaxVal)
{
    // Above 100 the outer maximum is the total divided by the inner maximum, plus one, and the
    // remainder is what the division leaves: 250 gives 250 / 100 + 1 = 3 and 50. The inner maximum
    // is 100 up to 3276700 = 32767 * 100, then 32767: 3276701 / 32767 + 1 = 101, remainder 1. Past
    // 32767 * 32767 both maxima stay at 32767.
    const MaxValCase cases[] = {
        {"zero keeps the inner maximum", 0, 100, 1, 0},
        {"negative like zero", -5, 100, 1, 0},
        {"one level", 100, 100, 1, 0},
        {"small", 7, 7, 1, 0},
        {"two levels with remainder", 250, 100, 3, 50},
        {"even division still adds one", 200, 100, 3, 0},
        {"upper end of the hundreds", 3276700, 100, 32768, 0},
        {"first of the 32767 blocks", 3276701, 32767, 101, 1},
        {"upper end of the 32767 blocks", 32767LL * 32767, 32767, 32768, 0},
        {"beyond both bars", 32767LL * 32767 + 1, 32767, 32767, 0},
    };
    for (const auto& c : cases) {
        // A fresh counter for each case, so that no maximum carries over from the case before.
        ProgressCounter p;
        p.setMaxVal(c.maxval);
        EXPECT_EQ(c.innerMax, p.innerMax) << c.name;
        EXPECT_EQ(c.outerMax, p.outerMax) << c.name;
        EXPECT_EQ(c.remainder, p.remainder) << c.name;
        EXPECT_EQ(0, p.innerValue) << c.name;
        EXPECT_EQ(1, p.outerValue) << c.name;
    }
}

TEST(ProgressCounterTest, TwoHundredFiftyStepsFillBothBars)
{
    ProgressCounter p;
    p.setMaxVal(250);
    for (int i = 0; i < 100; ++i)
        p.inc();
    // The inner bar stays full at step 100; it wraps, and the outer bar moves, only with the step
    // after.
    EXPECT_EQ(100, p.innerValue);
    EXPECT_EQ(1, p.outerValue);
    p.inc();  // step 101
    EXPECT_EQ(1, p.innerValue);
    EXPECT_EQ(2, p.outerValue);
    for (int i = 101; i < 201; ++i)
        p.inc();  // up to step 201
    EXPECT_EQ(1, p.innerValue);
    EXPECT_EQ(3, p.outerValue);
    // Step 201 enters the last outer round, where the inner maximum shrinks to the remainder, 250
    // - 2 * 100 = 50, so that step 250 fills both bars.
    EXPECT_EQ(50, p.innerMax);
    for (int i = 201; i < 250; ++i)
        p.inc();
    EXPECT_EQ(50, p.innerValue);
    EXPECT_EQ(50, p.innerMax);
    EXPECT_EQ(3, p.outerValue);
    EXPECT_EQ(3, p.outerMax);
}

TEST(ProgressCounterTest, OneLevelWrapsInnerAndKeepsOuter)
{
    ProgressCounter p;
    p.setMaxVal(100);
    for (int i = 0; i < 101; ++i)
        p.inc();
    // The outer maximum is 1 here, so the wrap at step 101 brings the outer bar back to 1.
    EXPECT_EQ(1, p.innerValue);
    EXPECT_EQ(1, p.outerValue);
}

TEST(ProgressCounterTest, TwoHundredEndsOnSecondOuterStep)
{
    ProgressCounter p;
    p.setMaxVal(200);
    for (int i = 0; i < 200; ++i)
        p.inc();
    // Steps 101 to 200 fill the second round and none is left to enter the third, so an even total
    // ends with the outer bar at 2 of 3.
    EXPECT_EQ(2, p.outerValue);
    EXPECT_EQ(3, p.outerMax);
    EXPECT_EQ(100, p.innerValue);
}

TEST(ProgressCounterTest, FullOuterBarStartsOver)
{
    ProgressCounter p;
    p.setMaxVal(101);  // inner 100, outer 2, remainder 1
    for (int i = 0; i < 101; ++i)
        p.inc();
    EXPECT_EQ(1, p.innerMax);
    EXPECT_EQ(2, p.outerValue);
    p.inc();  // past the end: the outer bar starts over
    EXPECT_EQ(1, p.innerValue);
    EXPECT_EQ(1, p.outerValue);
}

// The window and the clock setting are shared between tests, so TearDown puts both back even when
// a failed ASSERT ended the test early.
class FrmProgressTest : public testing::Test {
protected:
    void SetUp() override { Clock::setNow(QDateTime(QDate(2024, 5, 15), QTime(9, 0))); }
    void TearDown() override
    {
        FrmProgress::Unload();
        Clock::reset();
    }
};

struct Bars {
    int innerValue, innerMax, outerValue, outerMax;
    bool operator==(const Bars&) const = default;
};

// Lets GoogleTest print a failed comparison as readable values.
std::ostream& operator<<(std::ostream& os, const Bars& b)
{
    return os << "inner " << b.innerValue << "/" << b.innerMax << ", outer " << b.outerValue << "/" << b.outerMax;
}

// Reads the widgets rather than the counter, so a comparison also covers the way from the counter
// to the bars.
Bars barsOf(const FrmProgress& w)
{
    const auto* inner = w.findChild<QProgressBar*>(QStringLiteral("ProgressBar1_0"));
    const auto* outer = w.findChild<QProgressBar*>(QStringLiteral("ProgressBar1_1"));
    return {inner->value(), inner->maximum(), outer->value(), outer->maximum()};
}

TEST_F(FrmProgressTest, WindowShowsTheCounter)
{
    FrmProgress& w = FrmProgress::instance();
    EXPECT_EQ(&w, &FrmProgress::instance());
    w.SetFormMode(QStringLiteral("자료 처리중"), 250);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(QStringLiteral("자료 처리중"), w.windowTitle());
    for (int i = 0; i < 200; ++i)
        w.ProgInc();
    // With the interval passed, the next step, number 201, is due to repaint.
    Clock::advance(FrmProgress::kRepaintIntervalMs);
    w.ProgInc();
    auto* inner = w.findChild<QProgressBar*>(QStringLiteral("ProgressBar1_0"));
    auto* outer = w.findChild<QProgressBar*>(QStringLiteral("ProgressBar1_1"));
    ASSERT_NE(nullptr, inner);
    ASSERT_NE(nullptr, outer);
    EXPECT_EQ(1, inner->value());
    EXPECT_EQ(50, inner->maximum());
    EXPECT_EQ(3, outer->value());
    EXPECT_EQ(3, outer->maximum());
    FrmProgress::Unload();
    EXPECT_FALSE(FrmProgress::isLoaded());
    // A window loaded again starts from its load values.
    EXPECT_EQ(100, FrmProgress::instance().counter().innerMax);
    EXPECT_EQ(0, FrmProgress::instance().counter().remainder);
    FrmProgress::Unload();
}

TEST_F(FrmProgressTest, ZeroKeepsInnerMaximum)
{
    FrmProgress& w = FrmProgress::instance();
    w.SetFormMode(QStringLiteral("t"), 0);
    EXPECT_EQ(100, w.findChild<QProgressBar*>(QStringLiteral("ProgressBar1_0"))->maximum());
    EXPECT_EQ(1, w.findChild<QProgressBar*>(QStringLiteral("ProgressBar1_1"))->maximum());
    FrmProgress::Unload();
}

/// Counts the paints of the two bars.
class PaintCount : public QObject {
public:
    explicit PaintCount(const FrmProgress& w)
    {
        for (QProgressBar* bar : w.findChildren<QProgressBar*>())
            bar->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the bars still paint while they are counted.
        return false;
    }
    int paints = 0;
};

// The bars' values follow every step (the worked example: 100 of 250 steps read 100 and 1, 101 read
// 1 and 2); a long loop paints them only when the repaint interval has passed and at the last step.
// Only the painting waits for the interval, never the values: after 100 steps they read 100 and 1, not
// 0 and 1.
TEST_F(FrmProgressTest, BarsAreExactAfterEveryStepAndPaintAtABoundedRate)
{
    FrmProgress& w = FrmProgress::instance();
    w.SetFormMode(QStringLiteral("t"), 250);
    ASSERT_EQ((Bars{0, 100, 1, 3}), barsOf(w));
    PaintCount count(w);

    const struct {
        int steps;
        Bars bars;
    } after[] = {
        {1, {1, 100, 1, 3}},     {100, {100, 100, 1, 3}}, {101, {1, 100, 2, 3}},
        {200, {100, 100, 2, 3}}, {201, {1, 50, 3, 3}},    {249, {49, 50, 3, 3}},
    };
    // Steps are totals, and done runs on from row to row, so the row for 100 adds only 99 steps to
    // the first. The table ends at 249 because step 250 would paint.
    int done = 0;
    for (const auto& a : after) {
        for (; done < a.steps; ++done)
            w.ProgInc();
        EXPECT_EQ(a.bars, barsOf(w)) << "after " << a.steps << " steps";
    }
    EXPECT_EQ(0, count.paints) << "no paint while the clock stands";

    Clock::advance(FrmProgress::kRepaintIntervalMs - 1);
    EXPECT_EQ(0, count.paints) << "not before the interval";
    Clock::advance(1);
    w.SetFormMode(QStringLiteral("t"), 250);
    // Paints from setting the window up again must not count as paints made by steps.
    count.paints = 0;
    for (done = 0; done < 150; ++done)
        w.ProgInc();
    EXPECT_EQ(0, count.paints);
    Clock::advance(FrmProgress::kRepaintIntervalMs);
    w.ProgInc();
    const int painted = count.paints;
    EXPECT_LE(2, painted) << "both bars painted once the interval has passed";
    // The extra ++done counts the single step above, number 151. The loop then makes steps 152 to
    // 249 and leaves the last one, 250, for the call below.
    for (++done; done < 249; ++done)
        w.ProgInc();
    EXPECT_EQ(painted, count.paints);
    w.ProgInc();  // the last step paints at once
    EXPECT_LE(painted + 2, count.paints);
    EXPECT_EQ((Bars{50, 50, 3, 3}), barsOf(w));
}

// Steps made at once (a loop of a million stock rows made in one call) leave the bars as so many single
// steps would, and the last of all paints at once.
TEST_F(FrmProgressTest, StepsMadeAtOnceLeaveTheBarsAsSingleSteps)
{
    const struct {
        int maxval;
        std::vector<int> batches;
    } cases[] = {
        {250, {1, 99, 1, 100, 49}},  // through the inner bar's wraps
        {250, {250}},                // all at once: the last step
        {40000, {123, 39877}},       // blocks of many steps each
        {500, {0, 30}},              // none, then some
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxval << " steps");
        FrmProgress& w = FrmProgress::instance();
        // After each batch: the bars of the batches so far made at once, against as many single steps.
        for (size_t last = 0; last < c.batches.size(); ++last) {
            // The total of the batches up to last; the first case checks 1, 100, 101, 201 and 250
            // steps in turn.
            int done = 0;
            for (size_t k = 0; k <= last; ++k)
                done += c.batches[k];
            w.SetFormMode(QStringLiteral("t"), c.maxval);
            for (int n = 0; n < done; ++n)
                w.ProgInc();
            const Bars single = barsOf(w);
            // Starts the same window over, so the batches begin from the same state as the single
            // steps did.
            w.SetFormMode(QStringLiteral("t"), c.maxval);
            PaintCount count(w);
            for (size_t k = 0; k <= last; ++k)
                w.ProgInc(c.batches[k]);
            EXPECT_EQ(single, barsOf(w)) << "after " << done << " steps";
            // Only a full run reaches the last step; the case of 500 stops at 30 and is not asked
            // for a paint.
            if (done == c.maxval)
                EXPECT_LE(2, count.paints) << "the last step did not paint";
        }
    }
}

TEST_F(FrmProgressTest, BarsArePaintedWhenTheLoopLetsEventsRun)
{
    FrmProgress& w = FrmProgress::instance();
    w.SetFormMode(QStringLiteral("t"), 500);
    PaintCount count(w);
    for (int i = 0; i < 30; ++i)
        w.ProgInc();
    // The clock has not moved and step 30 of 500 is not the last, so no step painted by itself.
    ASSERT_EQ(0, count.paints);
    EXPECT_EQ((Bars{30, 100, 1, 6}), barsOf(w));
    // The changed values are still waiting to be drawn, and the bars paint once the wait lets
    // events run.
    EXPECT_TRUE(Readiness::until([&] { return count.paints >= 2; }));
}

}  // namespace
