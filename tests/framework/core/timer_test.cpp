/*
 * Checks timers against the application clock, which the test sets by hand so that elapsed times
 * are exact.
 */
#include <framework/app/graphicalapplication.h>
#include <framework/core/clock.h>
#include <framework/core/timer.h>

#include <gtest/gtest.h>

namespace {

TEST(Timer, theGlobalTimersStartAtZero)
{
    for (const Timer* timer : {&g_luaGcTimer, &g_textureCacheTimer, &g_thingTextureTimer}) {
        EXPECT_EQ(timer->startTicks(), 0);
        EXPECT_FALSE(timer->isStopped());
    }
}

TEST(Timer, measuresTheApplicationClockFromItsLastRestart)
{
    // The clock is global, so its value is saved here and put back at the end.
    const ticks_t before = g_clock.micros();
    g_clock.setCurrentMicros(5'000'000);
    Timer timer;
    EXPECT_EQ(timer.startTicks(), 5000);
    // Part milliseconds are cut off: 5'250'999 microseconds read as 5250, and 5250 - 5000 is 250.
    g_clock.setCurrentMicros(5'250'999);
    EXPECT_EQ(timer.ticksElapsed(), 250);

    timer.stop();
    EXPECT_TRUE(timer.isStopped());
    timer.restart();
    EXPECT_FALSE(timer.isStopped());
    EXPECT_EQ(timer.ticksElapsed(), 0);
    g_clock.setCurrentMicros(before);
}

} // namespace
