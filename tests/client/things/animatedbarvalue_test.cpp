/*
 * Sets a bar's percentage under a hand-set clock and checks how long a change takes, the curve it
 * follows and when it is applied at once. The tests first place the bar with an unanimated
 * setPercent, then ask for an animated one and move the clock to read the value in between. The
 * clock and the bar speed are global, so the fixture puts the clock at 10000 ms before a test and
 * the speed back to 100 after it.
 */
#include <client/things/animatedbarvalue.h>
#include <framework/core/clock.h>
#include <framework/resources/gameconfig.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class AnimatedBarValueTest : public testing::Test
{
protected:
    void SetUp() override { setNow(10000); }
    void TearDown() override { g_gameConfig.setUiBarAnimationSpeed(100); }

    static void setNow(int64_t millis) { g_clock.setCurrentMicros(millis * 1000); }
};

TEST_F(AnimatedBarValueTest, DurationGrowsWithTheChangeWithinItsBoundsAndFollowsTheSpeed)
{
    struct Case
    {
        const char* name;
        float from;
        float to;
        int speed;
        int32_t duration;
    };
    // The bounds of 550 and 1800 ms hold before the speed is applied, the floor of 80 after it:
    // 550 * 100 / 5000 gives 11 ms, raised to 80.
    const Case cases[] = {
        {"a full drop is held to the longest", 100, -5, 100, 1800},
        {"twice the speed halves it", 100, -5, 200, 900},
        {"ten percent", 50, 60, 100, 600},
        {"one percent is raised to the shortest", 50, 51, 100, 550},
        {"never under 80 ms however fast", 50, 51, 5000, 80},
        {"a speed under 1 counts as 1", 50, 60, 0, 60000},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        g_gameConfig.setUiBarAnimationSpeed(row.speed);
        AnimatedBarValue bar;
        bar.setPercent(row.from, false);
        bar.setPercent(row.to, true);
        EXPECT_TRUE(bar.isAnimating());
        EXPECT_EQ(bar.getDuration(), row.duration);
    }
}

TEST_F(AnimatedBarValueTest, EasesOutCubicAndSettlesOnTheTarget)
{
    AnimatedBarValue bar;
    bar.setPercent(50, false);
    bar.setPercent(60, true);
    EXPECT_FLOAT_EQ(bar.getPercent(), 50);
    setNow(10300);
    // Halfway in time is 7/8 of the way: 1 - (1 - 0.5)^3.
    EXPECT_FLOAT_EQ(bar.getPercent(), 58.75f);
    setNow(10600);
    EXPECT_FLOAT_EQ(bar.getPercent(), 60);
    EXPECT_FALSE(bar.isAnimating());
    setNow(20000);
    EXPECT_FLOAT_EQ(bar.getPercent(), 60);
}

TEST_F(AnimatedBarValueTest, SmallChangesAndUnanimatedOnesJumpClamped)
{
    AnimatedBarValue bar;
    bar.setPercent(150, false);
    EXPECT_FLOAT_EQ(bar.getPercent(), 100);
    // The step from 100 to 99.96 is too small to animate, so it lands at once although animation
    // was asked for.
    bar.setPercent(99.96f, true);
    EXPECT_FALSE(bar.isAnimating());
    EXPECT_FLOAT_EQ(bar.getPercent(), 99.96f);
    bar.setPercent(std::numeric_limits<float>::quiet_NaN(), false);
    EXPECT_FLOAT_EQ(bar.getPercent(), 0);

    // A jump in the middle of an animation ends it where it lands.
    bar.setPercent(80, true);
    setNow(10100);
    bar.setPercent(20, false);
    EXPECT_FALSE(bar.isAnimating());
    EXPECT_FLOAT_EQ(bar.getPercent(), 20);
}

}
