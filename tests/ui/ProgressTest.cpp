#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

#include "core/Clock.h"
#include "ui/FrmProgress.h"
#include "ui/ProgressCounter.h"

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
    EXPECT_EQ(100, p.innerValue);
    EXPECT_EQ(1, p.outerValue);
    p.inc();  // step 101
    EXPECT_EQ(1, p.innerValue);
    EXPECT_EQ(2, p.outerValue);
    for (int i = 101; i < 201; ++i)
        p.inc();  // up to step 201
    EXPECT_EQ(1, p.innerValue);
    EXPECT_EQ(3, p.outerValue);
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
    EXPECT_EQ(1, p.innerValue);
    EXPECT_EQ(1, p.outerValue);
}

TEST(ProgressCounterTest, TwoHundredEndsOnSecondOuterStep)
{
    ProgressCounter p;
    p.setMaxVal(200);
    for (int i = 0; i < 200; ++i)
        p.inc();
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

std::ostream& operator<<(std::ostream& os, const Bars& b)
{
    return os << "inner " << b.innerValue << "/" << b.innerMax << ", outer " << b.outerValue << "/" << b.outerMax;
}

Bars barsOf(const FrmProgress& w)
{
    const auto* inner = w.findChild<QProgressBar*>(QStringLiteral("ProgressBar1_0"));
    const auto* outer = w.findChild<QProgressBar*>(QStringLiteral("ProgressBar1_1"));
    return {inner->value(), inner->maximum(), outer->value(), outer->maximum()};
}

Bars countOf(const FrmProgress& w)
{
    const ProgressCounter& c = w.counter();
    return {c.innerValue, c.innerMax, c.outerValue, c.outerMax};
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

// A long loop does not repaint on every step: the bars follow the exact count only when the repaint
// interval has passed, at the last step, and once the loop lets events run.
TEST_F(FrmProgressTest, BarsRepaintAtABoundedRateAndEndExact)
{
    FrmProgress& w = FrmProgress::instance();
    w.SetFormMode(QStringLiteral("t"), 1000);
    const Bars start{0, 100, 1, 11};
    ASSERT_EQ(start, barsOf(w));

    for (int i = 0; i < 150; ++i)
        w.ProgInc();
    EXPECT_EQ((Bars{50, 100, 2, 11}), countOf(w)) << "the count is exact at every step";
    EXPECT_EQ(start, barsOf(w)) << "no repaint while the clock stands";

    Clock::advance(FrmProgress::kRepaintIntervalMs - 1);
    w.ProgInc();
    EXPECT_EQ(start, barsOf(w)) << "not before the interval";
    Clock::advance(1);
    w.ProgInc();
    EXPECT_EQ((Bars{52, 100, 2, 11}), barsOf(w)) << "caught up once the interval has passed";

    for (int i = 152; i < 999; ++i)
        w.ProgInc();
    EXPECT_EQ((Bars{52, 100, 2, 11}), barsOf(w));
    w.ProgInc();  // the last step shows at once
    EXPECT_EQ((Bars{100, 100, 10, 11}), barsOf(w));
    EXPECT_EQ(countOf(w), barsOf(w));
}

TEST_F(FrmProgressTest, BarsCatchUpWhenTheLoopLetsEventsRun)
{
    FrmProgress& w = FrmProgress::instance();
    w.SetFormMode(QStringLiteral("t"), 500);
    for (int i = 0; i < 30; ++i)
        w.ProgInc();
    ASSERT_EQ((Bars{0, 100, 1, 6}), barsOf(w));
    EXPECT_TRUE(QTest::qWaitFor([&] { return barsOf(w) == countOf(w); }, 1000));
    EXPECT_EQ((Bars{30, 100, 1, 6}), barsOf(w));
}

}  // namespace
