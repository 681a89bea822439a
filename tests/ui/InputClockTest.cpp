// The window system's time of input events told from the program's clock: learned from the events that
// arrive with the least delay, on any clock of the window system's own, across the wrap of its 32 bits.
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "ui/InputClock.h"

namespace {

TEST(InputClockTest, TheEventsWithTheLeastDelayGiveTheWindowSystemsTime)
{
    const struct {
        const char* name;
        quint32 base;  // the window system's stamp at local time 0
    } cases[] = {{"the same clock", 0}, {"a clock of its own", 123456789}, {"a clock about to wrap", 0xFFFFFF00u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stamp = [&c](qint64 local) { return quint32(c.base + quint32(local)); };
        InputClock clock;
        EXPECT_FALSE(clock.stampAt(1000).has_value()) << "nothing is known before an event arrives";
        // Events made at 1000, 1100, 1200, arriving 80, 3 and 40 ms late.
        clock.note(stamp(1000), 1080);
        clock.note(stamp(1100), 1103);
        clock.note(stamp(1200), 1240);
        ASSERT_TRUE(clock.stampAt(2000).has_value());
        EXPECT_EQ(stamp(2000 - 3), *clock.stampAt(2000));
        // Across the wrap: a key made 400 ms after 2000 is after it, one made before is not.
        EXPECT_TRUE(InputClock::notAfter(stamp(1990), *clock.stampAt(2000)));
        EXPECT_TRUE(InputClock::notAfter(stamp(1997), *clock.stampAt(2000)));
        EXPECT_FALSE(InputClock::notAfter(stamp(2400), *clock.stampAt(2000)));
    }
}

// A window-system clock that runs slightly slower than the program's (100 ppm, 360 ms an hour) is
// followed: the least delay seen long ago no longer counts, only that of the last minutes.
TEST(InputClockTest, AnOldLeastDelayIsLetGo)
{
    InputClock clock;
    const auto stamp = [](qint64 local) { return quint32(local - local / 10000); };
    const qint64 hour = 3600 * 1000;
    for (qint64 local = 0; local <= hour; local += 10000)
        clock.note(stamp(local), local + 2);
    ASSERT_TRUE(clock.stampAt(hour).has_value());
    const qint32 error = qint32(*clock.stampAt(hour) - stamp(hour));
    EXPECT_LT(std::abs(error), 100) << "off by " << error << " ms";
}

/// Key presses noted gaps ms apart, from stamp 1000 on (and a key pressed 6 s earlier); the stamp of the last.
quint32 typed(InputClock& clock, const std::vector<int>& gaps)
{
    quint32 stamp = 1000;
    clock.noteKeyPress(stamp - 6000);
    clock.noteKeyPress(stamp);
    for (const int gap : gaps)
        clock.noteKeyPress(stamp += quint32(gap));
    return stamp;
}

std::vector<int> steady(int pace, int keys)
{
    return std::vector<int>(size_t(keys), pace);
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A pause is a break in the typist's own rhythm: a gap clearly longer than the gaps between the keys just
// before it (half as long again as the longest of the last eight, a look away left out), and never shorter
// than 350 ms. A look away from the keys is a pause of twice the longest gap or more: an uneven hand's gap
// that is a pause by a little is none. Judged the same before and after the key is noted.
TEST(InputClockTest, APauseIsABreakInTheTypistsOwnRhythm)
{
    const struct {
        const char* name;
        std::vector<int> before;
        int gap;
        bool pause;
        bool look;
    } cases[] = {
        {"600 ms a key, then 600 ms", steady(600, 10), 600, false, false},
        {"600 ms a key, then a look of 1.5 s", steady(600, 10), 1500, true, true},
        {"600 ms a key, then 0.8 s", steady(600, 10), 800, false, false},
        {"100 ms a key, then 0.4 s", steady(100, 10), 400, true, true},
        {"100 ms a key, then 0.3 s", steady(100, 10), 300, false, false},
        {"1000 ms a key from the first key on, then 1000 ms", steady(1000, 3), 1000, false, false},
        {"1000 ms a key, then 1.4 s", steady(1000, 10), 1400, false, false},
        {"677 ms a key, then 1035 ms: a pause by a little", steady(677, 10), 1035, true, false},
        {"677 ms a key, then 1.36 s", steady(677, 10), 1360, true, true},
        {"600 ms a key, a look of 1.5 s, three keys, another look of 1.5 s", steady(600, 10) + std::vector{1500} + steady(600, 3),
         1500, true, true},
        {"600 ms a key, three looks of 1.5 s", steady(600, 10) + std::vector{1500, 600, 1500, 600}, 1500, true, true},
        {"a slow pace of 2 s a key", steady(2000, 10), 2000, false, false},
        {"a slow pace of 2 s a key, then a break of 5.5 s", steady(2000, 10), 5500, true, true},
        {"a pace of 150 ms after a slow one of 1 s", steady(1000, 10) + steady(150, 8), 1000, true, true},
        {"the first key after a fresh start", {}, 400, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputClock clock;
        const quint32 last = typed(clock, c.before);
        const quint32 next = last + quint32(c.gap);
        EXPECT_EQ(c.pause, clock.pausedBefore(next)) << "before it is noted";
        EXPECT_EQ(c.look, clock.lookedBefore(next)) << "before it is noted";
        EXPECT_EQ(c.pause, quint32(c.gap) >= clock.pauseAfterLastKey());
        EXPECT_EQ(c.look, quint32(c.gap) >= clock.lookAfterLastKey());
        clock.noteKeyPress(next);
        EXPECT_EQ(c.pause, clock.pausedBefore(next)) << "once it is noted";
        EXPECT_EQ(c.look, clock.lookedBefore(next)) << "once it is noted";
    }
}

// Keys typed at an uneven pace, each gap anywhere within half the pace either way: once a field's worth of
// keys has set the rhythm, no gap of the typing is a pause; a key that is no part of the typing (a modifier
// alone) pressed in a gap does not cut it.
TEST(InputClockTest, AnUnevenPaceHasNoPause)
{
    for (const int pace : {400, 1000}) {
        SCOPED_TRACE(testing::Message() << pace << " ms a key");
        std::mt19937 random(20261217);
        InputClock clock;
        quint32 stamp = 1000;
        clock.noteKeyPress(stamp);
        for (int key = 1; key <= 60; ++key) {
            const auto gap = quint32(pace / 2 + int(random() % quint32(pace + 1)));
            if (key % 7 == 0)
                clock.noteKeyPress(stamp + gap / 2, false);
            stamp += gap;
            if (key > 8)
                EXPECT_FALSE(clock.pausedBefore(stamp)) << "key " << key << ", " << gap << " ms after the one before";
            clock.noteKeyPress(stamp);
        }
    }
}

}  // namespace
