#include <framework/core/statsclock.h>

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// A span measured by the zones' clock and by the steady clock around it.
struct TwoMeasures
{
    int64_t zoneMicros;
    int64_t steadyMicros;
};

template<typename Work>
TwoMeasures measure(Work work)
{
    const auto steadyStart = std::chrono::steady_clock::now();
    const StatsClock::Ticks start = StatsClock::now();
    work();
    const StatsClock::Ticks end = StatsClock::now();
    const auto steadyEnd = std::chrono::steady_clock::now();
    return {StatsClock::microsBetween(start, end), std::chrono::duration_cast<std::chrono::microseconds>(steadyEnd - steadyStart).count()};
}

// The steady clock's span holds the zone's, which is off by its rate's
// error at most (a hundredth allows for the loaded machine's reads).
void expectAgrees(const TwoMeasures& measures)
{
    EXPECT_LE(measures.zoneMicros, measures.steadyMicros + 1);
    EXPECT_GE(measures.zoneMicros, measures.steadyMicros - measures.steadyMicros / 100 - 50);
}

TEST(StatsClockTest, measuresSteadyMicrosecondsAndNothingBackwards)
{
    SCOPED_TRACE(StatsClock::readsTimeStampCounter() ? "time-stamp counter" : "steady clock");
    expectAgrees(measure([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }));
    const StatsClock::Ticks now = StatsClock::now();
    EXPECT_EQ(StatsClock::microsBetween(now, now), 0);
    EXPECT_EQ(StatsClock::microsBetween(now + 1'000'000'000, now), 0) << "an end before its start";
}

// A zone's thread may move between cores: reads taken on each core in turn
// go forwards, and the span over all of them is still steady time.
TEST(StatsClockTest, readsInStepOnEveryCore)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    std::vector<StatsClock::Ticks> reads;
    const TwoMeasures measures = measure([&] {
        for (int core = 0; core < CPU_SETSIZE; ++core) {
            if (!CPU_ISSET(core, &allowed))
                continue;
            std::thread([&reads, core] {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(core, &one);
                if (pthread_setaffinity_np(pthread_self(), sizeof(one), &one) == 0)
                    reads.push_back(StatsClock::now());
            }).join();
        }
    });
    ASSERT_FALSE(reads.empty());
    for (size_t i = 1; i < reads.size(); ++i)
        EXPECT_GE(reads[i], reads[i - 1]) << "core read " << i;
    expectAgrees(measures);
}

}
