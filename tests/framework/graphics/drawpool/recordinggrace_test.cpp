// Grace periods over the recordings: a period waits for exactly the
// recordings that were running when it started.

#include <framework/graphics/drawpool/recordinggrace.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(RecordingGrace, APeriodWaitsForTheRecordingsRunningWhenItStarted)
{
    RecordingGrace grace;
    EXPECT_TRUE(grace.periodEnded());
    // Nothing records: a period is over as soon as it starts.
    ASSERT_TRUE(grace.startPeriod());
    EXPECT_TRUE(grace.periodEnded());

    const unsigned before = grace.enter();
    ASSERT_TRUE(grace.startPeriod());
    const unsigned after = grace.enter();
    EXPECT_FALSE(grace.periodEnded());
    // One period at a time: the next would mix the two epochs' counts.
    EXPECT_FALSE(grace.startPeriod());
    grace.leave(before);
    // The recording that started later does not hold the period.
    EXPECT_TRUE(grace.periodEnded());
    ASSERT_TRUE(grace.startPeriod());
    EXPECT_FALSE(grace.periodEnded());
    grace.leave(after);
    EXPECT_TRUE(grace.periodEnded());
}

TEST(RecordingGrace, RecordingsOnOtherThreadsEndTheirPeriods)
{
    RecordingGrace grace;
    std::atomic<bool> stop = false;
    std::thread recorder([&] {
        while (!stop.load())
            grace.leave(grace.enter());
    });
    // Each period ends once the recording running at its start has left.
    for (int period = 0; period < 1000; ++period) {
        while (!grace.startPeriod())
            std::this_thread::yield();
    }
    stop = true;
    recorder.join();
    EXPECT_TRUE(grace.periodEnded());
}

}
