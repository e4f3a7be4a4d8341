/*
 * Checks which phase an animation shows at a given time. The tests set the global clock with
 * setClockMillis and then ask. getPhase moves the animator on from one query to the next, so the
 * order and times of the queries matter, while getPhaseAt works from the start of a Timer passed
 * in. Other tests cover total durations, the clamping of values read from records, and queries
 * from several threads.
 */
#include "assettest.h"

#include <client/assets/loadarena.h>
#include <client/assets/phaseanimator.h>
#include <framework/core/timer.h>

#include <memory>
#include <thread>

namespace {

using Durations = std::vector<PhaseAnimator::Duration>;

// Minimum and maximum are the same, so nothing is left to chance and the tests can name exact
// phases and times.
Durations fixed(std::initializer_list<uint16_t> milliseconds)
{
    Durations durations;
    for (const uint16_t duration : milliseconds)
        durations.push_back({duration, duration});
    return durations;
}

// The phases seen when the animator is asked every `step` milliseconds.
std::vector<int> run(PhaseAnimator& animator, int steps, int64_t step = 100, int64_t start = 1000)
{
    std::vector<int> phases;
    for (int n = 0; n < steps; ++n) {
        // Query n happens at start + n * step. With the defaults that is 1000, 1100, 1200 and so
        // on, one step for each 100 ms phase.
        setClockMillis(start + n * step);
        phases.push_back(animator.getPhase());
    }
    return phases;
}

// The clock is shared by the whole program, so it is set back to 0 for the tests that follow.
class PhaseAnimatorTest : public testing::Test
{
protected:
    void TearDown() override { setClockMillis(0); }
};

struct SequenceCase
{
    const char* name;
    int loopCount;
    int startPhase;
    std::vector<int> phases;
};

TEST_F(PhaseAnimatorTest, LoopsPingPongAndStop)
{
    // A loop count of -1 runs back and forth, 0 repeats forever, and a positive number counts
    // rounds. With two rounds from phase 0 the animator passes 0 1 2 0 1 2 and then stays on 2;
    // the list starts at 1 because the first query already leaves the start phase.
    const SequenceCase cases[] = {
        // The first query only starts the clock of the start phase.
        {"ping-pong", -1, 0, {1, 2, 1, 0, 1, 2, 1, 0}},
        {"endless", 0, 0, {1, 2, 0, 1, 2, 0, 1, 2}},
        {"two rounds", 2, 0, {1, 2, 0, 1, 2, 2, 2, 2}},
        {"one round from the middle", 1, 1, {2, 2, 2, 2}},
        {"a start past the end is the last phase", 0, 9, {0, 1, 2, 0}},
    };
    for (const SequenceCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The last argument is true for an animator that keeps its own progress and false for one
        // that follows the clock.
        PhaseAnimator animator(fixed({100, 100, 100}), row.loopCount, row.startPhase, true);
        EXPECT_EQ(run(animator, static_cast<int>(row.phases.size())), row.phases);
    }
}

TEST_F(PhaseAnimatorTest, APhaseLastsItsDurationAndOvershootIsCarried)
{
    // The time by which a query is late comes off the next phase. Phase 0 is entered at 5001, 1 ms
    // late, so it has 99 ms left and ends at 5100, not at 5101. Asking twice at 5000 must not
    // advance anything, since no time has passed in between.
    const struct
    {
        int64_t now;
        int phase;
    } steps[] = {
        // The first query's overshoot is the whole past: phase 1 is over at once.
        {5000, 1},
        {5000, 1},
        {5001, 0},
        {5099, 0},
        {5100, 1},
        {5399, 1},
        {5400, 0},
        // 150 ms on: phase 0's 100 ms were over 50 ms ago, so phase 1 has 250 left.
        {5550, 1},
        {5799, 1},
        {5800, 0},
    };
    PhaseAnimator animator(fixed({100, 300}), 0, 0, true);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.now);
        setClockMillis(step.now);
        EXPECT_EQ(animator.getPhase(), step.phase);
    }
}

TEST_F(PhaseAnimatorTest, ASynchronousAnimatorFollowsTheClock)
{
    const struct
    {
        int64_t now;
        int phase;
    } steps[] = {
        // 10,450 is 250 into a 600 ms cycle: phase 1, 50 ms left.
        {10450, 1},
        {10499, 1},
        {10500, 2},
        // After a long pause it is where the clock is: 11,350 is 550 in.
        {11350, 2},
        {11399, 2},
        {11400, 0},
    };
    // The phases cover 0 to 99, 100 to 299 and 300 to 599 of each 600 ms cycle. The phase follows
    // from the time modulo 600 alone: 10,500 leaves 300, the start of phase 2, and 11,400 is
    // exactly 19 cycles, so phase 0.
    PhaseAnimator animator(fixed({100, 200, 300}), 0, 0, false);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.now);
        setClockMillis(step.now);
        EXPECT_EQ(animator.getPhase(), step.phase);
    }
}

TEST_F(PhaseAnimatorTest, ARandomStartStaysInRangeAndDurationsAreDrawnInTheirRange)
{
    // A start of -1 asks for a random phase, so the range is checked on many animators.
    for (int n = 0; n < 50; ++n) {
        const PhaseAnimator animator(fixed({10, 10, 10, 10}), 0, -1, true);
        EXPECT_GE(animator.getStartPhase(), 0);
        EXPECT_LT(animator.getStartPhase(), 4);
    }
    PhaseAnimator animator({{100, 200}, {100, 200}}, 0, 0, true);
    setClockMillis(1000);
    // The clock already stands at 1000, so this query finds phase 0 long over. The loop below
    // counts from phase 1, hence the assertion.
    ASSERT_EQ(animator.getPhase(), 1);
    int64_t now = 1000;
    int previous = 1;
    int64_t changed = now;
    int changes = 0;
    // Moving the clock 1 ms at a time lets a change of phase be dated to the millisecond, so the
    // measured time is the duration that was drawn.
    for (int step = 0; step < 3000; ++step) {
        setClockMillis(++now);
        const int phase = animator.getPhase();
        if (phase == previous)
            continue;
        // The first phase is shortened by the first query's overshoot.
        if (++changes > 1) {
            EXPECT_GE(now - changed, 100);
            EXPECT_LE(now - changed, 200);
        }
        changed = now;
        previous = phase;
    }
    // Even if each phase drew its full 200 ms, 3000 ms would hold about 15 changes. This guards
    // against an animator that stands still, for which the range checks would hardly run.
    EXPECT_GT(changes, 10);
}

TEST_F(PhaseAnimatorTest, ZeroDurationsAndPhaseCountsNeverDivide)
{
    // The cycle is 0 ms long, so a plain modulo by the total would divide by zero.
    PhaseAnimator synchronous(fixed({0, 0, 0}), 0, 0, false);
    setClockMillis(777);
    EXPECT_GE(synchronous.getPhase(), 0);
    EXPECT_LT(synchronous.getPhase(), 3);
    Timer timer;
    // With all maximums at 0 the walk runs through every phase at once and ends on the last.
    EXPECT_EQ(synchronous.getPhaseAt(timer), 2);

    // No phases and a random start: there is nothing to draw from, and each query has to give 0.
    PhaseAnimator empty({}, 0, -1, false);
    EXPECT_EQ(empty.getPhase(), 0);
    EXPECT_EQ(empty.getPhaseAt(timer), 0);
    EXPECT_EQ(empty.getTotalDuration(), 0);
}

TEST_F(PhaseAnimatorTest, PhaseAtATimeWalksTheMaximumsAtTheSpeed)
{
    // The minimums are all 50, so a walk that used them instead of the maximums would change phase
    // too early.
    const PhaseAnimator animator({{50, 100}, {50, 200}, {50, 300}}, 0, 0, true);
    setClockMillis(1000);
    // Made after the clock is set, so it starts at 1000 and the elapsed times below count from
    // there.
    Timer timer;
    // At speed 1 the phases end at 100, 300 and 600 ms. At speed 2 each maximum is halved, so they
    // end at 50, 150 and 300, which puts 149 in phase 1 and 150 in phase 2.
    const struct
    {
        int64_t elapsed;
        float speed;
        int phase;
    } cases[] = {
        {0, 1.0f, 0},
        {99, 1.0f, 0},
        {100, 1.0f, 1},
        {299, 1.0f, 1},
        {300, 1.0f, 2},
        {599, 1.0f, 2},
        {149, 2.0f, 1},
        {150, 2.0f, 2},
        // A speed of 0 counts as 1.
        {299, 0.0f, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.elapsed << " at " << row.speed);
        setClockMillis(1000 + row.elapsed);
        EXPECT_EQ(animator.getPhaseAt(timer, row.speed), row.phase);
        // Within the animation a query must leave the timer as it is.
        EXPECT_EQ(timer.startTicks(), 1000);
    }
    // Past the last phase the timer starts over.
    setClockMillis(1600);
    // 600 ms is the sum of the maximums. This query still gives the last phase; the restart shows
    // only in the next ones.
    EXPECT_EQ(animator.getPhaseAt(timer), 2);
    EXPECT_EQ(timer.startTicks(), 1600);
}

TEST_F(PhaseAnimatorTest, TheTotalDurationCountsTheLoopsWithoutWrapping)
{
    // One pass is 100 + 200 + 300 = 600 ms, and two rounds double it. Counts of 0 and -1 have no
    // end, so they give the length of a single pass.
    EXPECT_EQ(PhaseAnimator(fixed({100, 200, 300}), 2, 0, true).getTotalDuration(), 1200);
    EXPECT_EQ(PhaseAnimator(fixed({100, 200, 300}), 0, 0, true).getTotalDuration(), 600);
    EXPECT_EQ(PhaseAnimator(fixed({100, 200, 300}), -1, 0, true).getTotalDuration(), 600);
    // A 16-bit sum would have wrapped.
    EXPECT_EQ(PhaseAnimator(fixed({60000, 60000}), 100, 0, true).getTotalDuration(), 12'000'000);
}

// The numbers are little-endian: 2c 01 00 00 is 300 and 70 11 01 00 is 70000. Each piece is built
// with its length because a zero byte would otherwise end it early.
TEST_F(PhaseAnimatorTest, RecordsClampTheirValues)
{
    // sync 1, loop count 300, start -1 (random), then (70000, 80000) and (5, 9).
    const std::string bytes = std::string("\x01", 1) + std::string("\x2c\x01\x00\x00", 4) + std::string("\xff", 1) +
        std::string("\x70\x11\x01\x00\x80\x38\x01\x00", 8) + std::string("\x05\x00\x00\x00\x09\x00\x00\x00", 8);
    // Read whole, or kept as a record of a load for an animator made later.
    LoadArena arena;
    // Both ways of reading get the same bytes and must give the same animator. The arena is
    // declared first, so it outlives the animator read with it.
    const std::unique_ptr<PhaseAnimator> animators[] = {
        PhaseAnimator::unserialize(2, *memoryStream(bytes)),
        std::make_unique<PhaseAnimator>(PhaseAnimator::readRecord(2, *memoryStream(bytes), arena)),
    };
    for (const std::unique_ptr<PhaseAnimator>& animator : animators) {
        EXPECT_FALSE(animator->isAsync());
        // Cut to a byte, 300 would have been 44 rounds; 256 would have been endless.
        EXPECT_EQ(animator->getLoopCount(), 127);
        EXPECT_EQ(animator->getDurations(), (Durations{{65535, 65535}, {5, 9}}));
        EXPECT_GE(animator->getStartPhase(), 0);
        EXPECT_LT(animator->getStartPhase(), 2);
    }
    // Counts are held to the range of a signed byte, -128 to 127, by clamping and not by dropping
    // high bits.
    EXPECT_EQ(PhaseAnimator::clampLoopCount(256), 127);
    EXPECT_EQ(PhaseAnimator::clampLoopCount(-1000), -128);
}

// Things of one type are drawn from several threads at once.
TEST_F(PhaseAnimatorTest, ConcurrentQueriesSeeValidPhases)
{
    // Phases of 1 to 5 ms change often while the clock moves, so the threads keep meeting an
    // animator in the middle of a change.
    PhaseAnimator animator({{1, 5}, {1, 5}, {1, 5}, {1, 5}}, -1, 0, true);
    Timer timer;
    // The threads only raise this flag, and it is atomic because several may do so at once.
    std::atomic<bool> outOfRange = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int n = 0; n < 20000; ++n) {
                // Both queries share their state between the threads: the animator's progress, and
                // the one timer that getPhaseAt may restart.
                const int phase = animator.getPhase();
                const int at = animator.getPhaseAt(timer);
                if (phase < 0 || phase > 3 || at < 0 || at > 3)
                    outOfRange = true;
            }
        });
    }
    // The main thread moves the clock while the others ask.
    for (int64_t now = 1; now < 20000; ++now)
        setClockMillis(now);
    // The threads hold references to the locals here, so they have to end before the flag is read
    // and the test returns.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(outOfRange);
}

} // namespace
