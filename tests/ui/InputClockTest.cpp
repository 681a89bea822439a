// The window system's time of input events told from the program's clock: learned from the events that
// arrive with the least delay, on any clock of the window system's own, across the wrap of its 32 bits.
#include <cstdlib>
#include <gtest/gtest.h>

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

}  // namespace
