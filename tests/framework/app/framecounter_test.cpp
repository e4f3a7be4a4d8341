#include <framework/app/framecounter.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A clock that moves only when the test or a sleep moves it.
class FakeTiming : public FrameTiming
{
public:
    int64_t micros() const override { return now; }
    void sleepUntil(int64_t wakeUp) override
    {
        sleeps.push_back(wakeUp - now);
        now = wakeUp;
    }

    int64_t now = 5'000'000;
    // How long each sleep lasted, in microseconds.
    std::vector<int64_t> sleeps;
};

TEST(FrameCounter, startsWithItsDefaults)
{
    FakeTiming timing;
    const FrameCounter counter(timing);
    EXPECT_EQ(counter.getTargetFps(), 60);
    EXPECT_EQ(counter.getMaxFps(), 0);
    EXPECT_EQ(counter.getFps(), 0);
}

TEST(FrameCounter, pacesByTheTargetElseByTheMaximum)
{
    const struct Case
    {
        const char* name;
        uint16_t target;
        uint16_t maximum;
        // How long a frame that took no time sleeps.
        int64_t sleep;
    } cases[] = {
        {"the target wins over the maximum", 60, 200, 1'000'000 / 60 - 1000},
        {"without a target the maximum paces", 0, 200, 1'000'000 / 200 - 1000},
        {"with neither nothing paces", 0, 0, 0},
        {"a limit of 1 sleeps at most a second", 1, 0, 999'000},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        FakeTiming timing;
        FrameCounter counter(timing);
        counter.setMaxFps(row.maximum);
        counter.setTargetFps(row.target);
        counter.restart();
        counter.update();
        EXPECT_EQ(timing.sleeps, row.sleep == 0 ? std::vector<int64_t>{} : std::vector<int64_t>{row.sleep});
    }
}

TEST(FrameCounter, resetTargetFpsHandsThePacingToTheMaximum)
{
    FakeTiming timing;
    FrameCounter counter(timing);
    counter.setMaxFps(200);
    counter.resetTargetFps();
    EXPECT_EQ(counter.getTargetFps(), 0);
    counter.restart();
    counter.update();
    EXPECT_EQ(timing.sleeps, std::vector<int64_t>{4000});
}

TEST(FrameCounter, aFrameThatTookLongerThanThePeriodDoesNotSleep)
{
    FakeTiming timing;
    FrameCounter counter(timing);
    counter.restart();
    timing.now += 20'000;
    counter.update();
    EXPECT_TRUE(timing.sleeps.empty());
}

TEST(FrameCounter, theWakeUpIsOnePeriodLessTheSlackAfterThePreviousFrame)
{
    FakeTiming timing;
    FrameCounter counter(timing);
    counter.restart();
    const int64_t previous = timing.now;
    timing.now += 5000;
    counter.update();
    EXPECT_EQ(timing.now, previous + 16'666 - 1000);
}

TEST(FrameCounter, theFirstSecondIsCountedFromTheRestart)
{
    FakeTiming timing;
    FrameCounter counter(timing);
    counter.resetTargetFps();
    // The program took five seconds to start.
    timing.now += 5'000'000;
    counter.restart();
    int frames = 0;
    do {
        timing.now += 10'000;
        ++frames;
    } while (!counter.update());
    EXPECT_EQ(frames, 101);
    EXPECT_EQ(counter.getFps(), 101);
}

TEST(FrameCounter, limitsAreKeptAsSet)
{
    FakeTiming timing;
    FrameCounter counter(timing);
    counter.setMaxFps(300);
    EXPECT_EQ(counter.getMaxFps(), 300);
}

TEST(FrameCounter, countingSixtyFramesASecondRefreshesTheFpsOnceASecond)
{
    FakeTiming timing;
    FrameCounter counter(timing);
    counter.resetTargetFps();
    std::vector<std::pair<int, uint16_t>> refreshes;
    for (int frame = 1; frame <= 240; ++frame) {
        timing.now += 16'667;
        if (counter.update())
            refreshes.emplace_back(frame, counter.getFps());
    }
    // The refresh comes with the first frame more than 1000 ms after the last
    // one: the 61st. At frame 122 the running count equals the last fps (61),
    // so that frame is passed over and the refresh comes one frame later.
    const std::vector<std::pair<int, uint16_t>> expected{{61, 61}, {123, 62}, {184, 61}};
    EXPECT_EQ(refreshes, expected);
    EXPECT_TRUE(timing.sleeps.empty());
}

} // namespace
