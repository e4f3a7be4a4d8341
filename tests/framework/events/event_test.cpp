/*
 * Checks the states of plain and scheduled events without a dispatcher, by calling execute(),
 * cancel() and nextCycle() directly. A table covers orders of these calls, and further tests cover
 * due times and cancelling from inside a callback. Scheduled events take their due time from the
 * global clock, so the clock is set before they are created.
 */
#include <framework/core/clock.h>
#include <framework/events/scheduledevent.h>

#include <gtest/gtest.h>

namespace {

// Holds the global clock at a given millisecond and sets it to 0 on leaving the scope, so a test
// that returns early does not leave its time behind.
class ClockAt
{
public:
    explicit ClockAt(ticks_t millis) { g_clock.setCurrentMicros(millis * 1000); }
    ~ClockAt() { g_clock.setCurrentMicros(0); }
};

enum class Step { Execute, Cancel, NextCycle };

struct EventCase
{
    const char* name;
    // For scheduled events, 1 means a single run and 0 means repeating without a limit.
    int maxCycles; // -1: a plain Event
    std::vector<Step> steps;
    int expectedRuns;
    bool canceled;
    bool executed;
    int cyclesExecuted;
    bool callbackKept;
};

// Cycles count execute() calls, not runs. In the last row the first execute runs the callback, the
// cancel releases it, the re-arm fails and the second execute adds just a cycle: 1 run, 2 cycles,
// and both flags set.
const EventCase kCases[] = {
    {"plain event runs once", -1, {Step::Execute, Step::Execute}, 1, false, true, 0, false},
    {"plain event cancelled before running", -1, {Step::Cancel, Step::Execute}, 0, true, false, 0, false},
    {"one-shot runs once and counts every execute", 1, {Step::Execute, Step::Execute}, 1, false, true, 2, false},
    {"one-shot finished by the re-arm rule", 1, {Step::Execute, Step::NextCycle}, 1, false, true, 1, false},
    {"cancelled one-shot counts a cycle but never runs", 1, {Step::Cancel, Step::Execute}, 0, true, false, 1, false},
    {"cycle keeps its callback between runs", 0, {Step::Execute, Step::NextCycle, Step::Execute}, 2, false, true, 2, true},
    {"cancelled cycle is not re-armed", 0, {Step::Execute, Step::Cancel, Step::NextCycle, Step::Execute}, 1, true, true, 2, false},
};

class EventTransitions : public testing::TestWithParam<EventCase>
{};

TEST_P(EventTransitions, followTheirLifecycle)
{
    const EventCase& row = GetParam();
    int runs = 0;
    auto callback = [&runs] { ++runs; };
    std::shared_ptr<Event> event;
    std::shared_ptr<ScheduledEvent> scheduled;
    // For a scheduled event both pointers share one object, with the second giving access to
    // nextCycle() and the cycle count. It stays null for a plain event, so a row with -1 must not
    // contain a NextCycle step.
    if (row.maxCycles < 0)
        event = std::make_shared<Event>(callback, "Event");
    else
        event = scheduled = ScheduledEvent::create("ScheduledEvent", callback, 100, row.maxCycles);

    bool nextCycleResult = false;
    for (Step step : row.steps) {
        switch (step) {
        case Step::Execute: event->execute(); break;
        case Step::Cancel: event->cancel(); break;
        case Step::NextCycle: nextCycleResult = scheduled->nextCycle(); break;
        }
    }

    EXPECT_EQ(runs, row.expectedRuns);
    EXPECT_EQ(event->isCanceled(), row.canceled);
    EXPECT_EQ(event->isExecuted(), row.executed);
    if (scheduled) {
        EXPECT_EQ(scheduled->cyclesExecuted(), row.cyclesExecuted);
        // A released callback makes every later re-arm fail.
        EXPECT_EQ(scheduled->nextCycle(), row.callbackKept);
        (void)nextCycleResult;
    }
}

// GoogleTest takes letters, digits and underscores in these names and wants them unique, so two
// rows must differ in more than punctuation.
INSTANTIATE_TEST_SUITE_P(Events, EventTransitions, testing::ValuesIn(kCases), [](const auto& param) {
    std::string name = param.param.name;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

TEST(ScheduledEvent, nextCycleCountsFromThePreviousDueTime)
{
    ClockAt clock(1000);
    auto event = ScheduledEvent::create(
        "CycleEvent", [] {}, 100, 0);
    EXPECT_EQ(event->ticks(), 1100);
    // The clock is now far past the due time, yet the next one is 1100 + 100 = 1200 and not 5100:
    // missed periods are caught up, not skipped.
    g_clock.setCurrentMicros(5'000'000);
    EXPECT_TRUE(event->nextCycle());
    EXPECT_EQ(event->ticks(), 1200);
    event->cancel();
    EXPECT_FALSE(event->nextCycle());
    EXPECT_EQ(event->ticks(), 1200);
}

TEST(ScheduledEvent, ticksAreTheLowThirtyTwoBitsOfTheDueTime)
{
    // Ten less than this is 2^32 - 5, whose low 32 bits read as a signed number are -5. The
    // remaining time and isDue() must not be worked out from that cut value.
    const ticks_t past32Bits = (ticks_t{1} << 32) + 5;
    ClockAt clock(past32Bits);
    auto overdue = ScheduledEvent::create(
        "ScheduledEvent", [] {}, -10, 1);
    EXPECT_EQ(overdue->ticks(), -5);
    EXPECT_EQ(overdue->remainingTicks(), -10);
    EXPECT_EQ(overdue->dueTime(), past32Bits - 10);
    EXPECT_TRUE(overdue->isDue());

    auto later = ScheduledEvent::create(
        "ScheduledEvent", [] {}, 1, 1);
    EXPECT_EQ(later->remainingTicks(), 1);
    EXPECT_FALSE(later->isDue());
}

TEST(Event, cancelFromInsideItsOwnCallbackKeepsTheCallableAliveUntilItReturns)
{
    auto witness = std::make_shared<int>(7);
    std::shared_ptr<Event> event;
    int seen = 0;
    // The event is captured by reference, so the callable does not own the event that owns it, and
    // the witness by copy, so its lifetime shows when the callable is destroyed.
    event = std::make_shared<Event>(
        [&, witness] {
            // If this cancel destroyed the callable at once, the next read of a capture would
            // touch freed memory.
            event->cancel();
            // The captures must still be valid here.
            seen = *witness;
        },
        "Event");
    std::weak_ptr<int> watch = witness;
    witness.reset();
    event->execute();
    EXPECT_EQ(seen, 7);
    EXPECT_TRUE(event->isCanceled());
    EXPECT_TRUE(watch.expired()) << "the callable is released once its run ends";
}

TEST(ScheduledEvent, cycleCancelledInsideItsCallbackStopsAndReleases)
{
    auto witness = std::make_shared<int>(1);
    std::weak_ptr<int> watch = witness;
    std::shared_ptr<ScheduledEvent> event;
    // The reference is needed because the pointer is still null when the lambda is made; a copy
    // would stay null.
    event = ScheduledEvent::create(
        "CycleEvent", [&event, witness] { event->cancel(); }, 10, 0);
    witness.reset();
    event->execute();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(event->nextCycle());
    EXPECT_EQ(event->cyclesExecuted(), 1);
}

}
