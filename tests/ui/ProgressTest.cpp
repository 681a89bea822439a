#include <QProgressBar>
#include <gtest/gtest.h>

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

TEST(FrmProgressTest, WindowShowsTheCounter)
{
    FrmProgress& w = FrmProgress::instance();
    EXPECT_EQ(&w, &FrmProgress::instance());
    w.SetFormMode(QStringLiteral("자료 처리중"), 250);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(QStringLiteral("자료 처리중"), w.windowTitle());
    for (int i = 0; i < 201; ++i)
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

TEST(FrmProgressTest, ZeroKeepsInnerMaximum)
{
    FrmProgress& w = FrmProgress::instance();
    w.SetFormMode(QStringLiteral("t"), 0);
    EXPECT_EQ(100, w.findChild<QProgressBar*>(QStringLiteral("ProgressBar1_0"))->maximum());
    EXPECT_EQ(1, w.findChild<QProgressBar*>(QStringLiteral("ProgressBar1_1"))->maximum());
    FrmProgress::Unload();
}

}  // namespace
