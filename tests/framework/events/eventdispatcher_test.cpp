/*
 * Drives dispatchers by hand: tests post work, move the global clock, call poll() and compare what
 * ran. A poll runs plain events first, then scheduled ones that are due, then deferred ones; plain
 * events posted meanwhile wait for the next poll. Threaded tests join their posters before they
 * read the results. The last test uses the global main-thread dispatcher, which runs an event at
 * once when it is added from the main thread.
 */
#include <framework/core/clock.h>
#include <framework/core/threadpool.h>
#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

// A dispatcher of its own per test, and the clock at a known time.
class DispatcherTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Due times count from the clock at the moment of scheduling, so a delay of 10 in these
        // tests is due at 1010.
        setMillis(1000);
        dispatcher.init();
    }
    void TearDown() override
    {
        // Shutdown runs plain events that are still queued, and by now the test's local variables
        // are gone. A test whose events capture locals must therefore drain them itself. Some
        // tests have already shut down, so a second call has to be harmless.
        dispatcher.shutdown();
        setMillis(0);
    }

    static void setMillis(ticks_t millis) { g_clock.setCurrentMicros(millis * 1000); }

    // The returned function keeps its own copy of the text. It appends to the log without a lock,
    // so it suits tests that run their events on one thread.
    std::function<void()> record(std::string what)
    {
        return [this, what = std::move(what)] { log.push_back(what); };
    }

    EventDispatcher dispatcher;
    std::vector<std::string> log;
};

TEST_F(DispatcherTest, pollRunsEventsThenDueScheduledThenDeferred)
{
    // The posting order differs from the expected one, which shows that the kind of event decides
    // and not the time of posting.
    dispatcher.scheduleEvent(record("scheduled"), 0);
    dispatcher.deferEvent(record("deferred"));
    dispatcher.addEvent(record("event"));
    dispatcher.poll();
    EXPECT_EQ(log, (std::vector<std::string>{"event", "scheduled", "deferred"}));
}

TEST_F(DispatcherTest, eventsPostedWhileRunningWaitForTheNextPollButDeferredRunNow)
{
    dispatcher.addEvent([this] {
        log.push_back("first");
        dispatcher.addEvent(record("posted by first"));
        // Deferred work is taken in repeated passes within one poll, so even what a deferred event
        // defers still runs before that poll returns.
        dispatcher.deferEvent([this] {
            log.push_back("deferred by first");
            dispatcher.deferEvent(record("deferred by deferred"));
        });
    });
    dispatcher.poll();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "deferred by first", "deferred by deferred"}));
    dispatcher.poll();
    EXPECT_EQ(log.back(), "posted by first");
}

TEST_F(DispatcherTest, scheduledEventRunsWhenDueInDueTimeOrder)
{
    dispatcher.scheduleEvent(record("at 1020"), 20);
    dispatcher.scheduleEvent(record("at 1010"), 10);
    // Two events with the same due time keep their posting order.
    dispatcher.scheduleEvent(record("at 1010 too"), 10);
    dispatcher.poll();
    setMillis(1009);
    dispatcher.poll();
    EXPECT_TRUE(log.empty()) << "one millisecond early";
    setMillis(1010);
    dispatcher.poll();
    EXPECT_EQ(log, (std::vector<std::string>{"at 1010", "at 1010 too"}));
    setMillis(5000);
    dispatcher.poll();
    EXPECT_EQ(log.back(), "at 1020");
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(DispatcherTest, delayZeroRunsAtTheNextPollEvenWhenPostedDuringAPoll)
{
    // Scheduled events come after plain ones in a poll, but one that is posted by a running event
    // is still left for the next poll, even with no delay.
    dispatcher.addEvent([this] { dispatcher.scheduleEvent(record("zero"), 0); });
    dispatcher.poll();
    EXPECT_TRUE(log.empty());
    dispatcher.poll();
    EXPECT_EQ(log, (std::vector<std::string>{"zero"}));
}

TEST_F(DispatcherTest, cycleRunsOncePerPeriodAndCatchesUpOneRunPerPoll)
{
    int runs = 0;
    auto cycle = dispatcher.cycleEvent([&runs] { ++runs; }, 100);
    dispatcher.poll();
    EXPECT_EQ(runs, 0);
    setMillis(1100);
    dispatcher.poll();
    EXPECT_EQ(runs, 1);
    setMillis(1150);
    dispatcher.poll();
    EXPECT_EQ(runs, 1);
    setMillis(1400); // three periods behind: one run per poll
    dispatcher.poll();
    dispatcher.poll();
    EXPECT_EQ(runs, 3);
    // The run at 1100 set the next due time to 1200. The two polls at 1400 made up for 1200 and
    // 1300, one period each, so the run for 1400 is still owed when the cycle is cancelled.
    EXPECT_EQ(cycle->ticks(), 1400);
    cycle->cancel();
    setMillis(2000);
    dispatcher.poll();
    dispatcher.poll();
    EXPECT_EQ(runs, 3);
}

TEST_F(DispatcherTest, cancelledEventsNeverRun)
{
    auto event = dispatcher.addEvent(record("event"));
    auto scheduled = dispatcher.scheduleEvent(record("scheduled"), 0);
    event->cancel();
    scheduled->cancel();
    dispatcher.poll();
    dispatcher.poll();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(event->isExecuted());
    // Cancelling does not take the event out of the queue; it is still executed when due, without
    // a callback to run.
    EXPECT_EQ(scheduled->cyclesExecuted(), 1) << "a cancelled event is counted at its due time";
}

TEST_F(DispatcherTest, cycleCancelledFromItsOwnCallbackStops)
{
    int runs = 0;
    // Declared apart from its assignment so that the callback can capture it by reference. It is
    // filled in by the time the first poll runs the callback.
    ScheduledEventPtr cycle;
    cycle = dispatcher.cycleEvent(
        [&] {
            if (++runs == 2)
                cycle->cancel();
        },
        0);
    // With a period of 0 the cycle is due at each poll, so a cancel without effect would give 5
    // runs instead of 2.
    for (int i = 0; i < 5; ++i)
        dispatcher.poll();
    EXPECT_EQ(runs, 2);
}

TEST_F(DispatcherTest, orderIsKeptPastTheThirtyTwoBitWrapOfTheClock)
{
    // Just before 2^31 ms of uptime: a due time past the wrap must not sort
    // before the events that are due now.
    const ticks_t nearWrap = (ticks_t{1} << 31) - 5;
    setMillis(nearWrap);
    // Its due time is 2^31 + 59,995. Kept as a signed 32-bit number that would be negative and
    // sort ahead of the short timer, which would then be held up behind it.
    dispatcher.scheduleEvent(record("long timer"), 60'000);
    dispatcher.scheduleEvent(record("short timer"), 1);
    dispatcher.poll();
    setMillis(nearWrap + 1);
    dispatcher.poll();
    EXPECT_EQ(log, (std::vector<std::string>{"short timer"}));
    setMillis(nearWrap + 60'000);
    dispatcher.poll();
    EXPECT_EQ(log.back(), "long timer");
}

TEST_F(DispatcherTest, deferredEventThatKeepsDeferringDoesNotHoldThePoll)
{
    int runs = 0;
    // The function captures itself by reference to post itself again, so it has to outlive the
    // polls below.
    std::function<void()> again = [&] {
        ++runs;
        dispatcher.deferEvent(again);
    };
    dispatcher.deferEvent(again);
    dispatcher.poll();
    // Each pass runs one event, which defers one more, so the runs equal the passes allowed in a
    // poll.
    EXPECT_EQ(runs, EventDispatcher::kMaxDeferredPasses);
    dispatcher.poll();
    EXPECT_EQ(runs, 2 * EventDispatcher::kMaxDeferredPasses) << "the rest carries over to the next poll";
}

TEST_F(DispatcherTest, shutdownRunsPendingEventsAndDropsScheduledAndDeferred)
{
    dispatcher.addEvent([this] {
        log.push_back("event");
        // Shutdown works in rounds, so an event posted by one of its last events still gets its
        // run.
        dispatcher.addEvent(record("posted during shutdown"));
    });
    dispatcher.scheduleEvent(record("scheduled"), 0);
    dispatcher.deferEvent(record("deferred"));
    dispatcher.shutdown();
    EXPECT_EQ(log, (std::vector<std::string>{"event", "posted during shutdown"}));

    // After shutdown a post is refused, but the caller still gets a real handle, neither executed
    // nor cancelled, and can query it without a null check.
    auto late = dispatcher.addEvent(record("late"));
    auto lateScheduled = dispatcher.scheduleEventEx("named", record("late scheduled"), 5);
    dispatcher.deferEvent(record("late deferred"));
    EXPECT_FALSE(late->isExecuted());
    EXPECT_FALSE(late->isCanceled());
    EXPECT_EQ(lateScheduled->getName(), "named");
    EXPECT_EQ(lateScheduled->delay(), 5);
    EXPECT_FALSE(lateScheduled->nextCycle()) << "a refused event has no callback";
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(DispatcherTest, shutdownIsBoundedWhenEventsKeepPostingEvents)
{
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        dispatcher.addEvent(again);
    };
    dispatcher.addEvent(again);
    dispatcher.shutdown();
    // Each round runs one event and that event posts the next. Without the limit on rounds,
    // shutdown would not return.
    EXPECT_EQ(runs, EventDispatcher::kMaxShutdownRounds);
}

TEST_F(DispatcherTest, postersOnManyThreadsKeepEachThreadsOrder)
{
    // More posting threads than queues, so that some share a queue.
    const int threads = static_cast<int>(g_threadPool.getThreadCount()) + 1;
    constexpr int kPerThread = 500;
    std::vector<std::vector<int>> seen(threads);
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                dispatcher.addEvent([&seen, t, i] { seen[t].push_back(i); });
        });
    for (auto& poster : posters)
        poster.join();
    // The posters have been joined, so a single poll finds everything they posted.
    dispatcher.poll();
    for (int t = 0; t < threads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread)) << "thread " << t;
        // The order between threads is not fixed, so each thread's numbers are checked on their
        // own.
        EXPECT_TRUE(std::is_sorted(seen[t].begin(), seen[t].end())) << "thread " << t;
    }
}

// A second init (a program part that sets the dispatcher up again) leaves
// a dispatcher whose every queue is drained: events posted from threads of
// every queue, and of more threads than queues, run once each.
TEST_F(DispatcherTest, aSecondInitKeepsEveryQueueDrained)
{
    dispatcher.init();
    const int threads = 2 * static_cast<int>(g_threadPool.getThreadCount()) + 1;
    std::atomic<int> ran{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&] { dispatcher.addEvent([&ran] { ++ran; }); });
    for (auto& poster : posters)
        poster.join();
    dispatcher.poll();
    EXPECT_EQ(ran.load(), threads);
}

// Posting while another thread drains: each event runs exactly once and in
// its thread's posting order, and the handles the posters keep stay whole
// after the drains have released theirs. The sanitizer builds watch the
// queues' hand-over and the events' memory going back to its threads.
TEST_F(DispatcherTest, eventsPostedWhileDrainingRunOnceInEachThreadsOrder)
{
    const int threads = static_cast<int>(g_threadPool.getThreadCount()) + 1;
    constexpr int kPerThread = 20000;
    std::vector<std::vector<int>> seen(threads);
    std::vector<std::vector<EventPtr>> kept(threads);
    std::atomic<int> posting = threads;
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                EventPtr event = dispatcher.addEvent([&seen, t, i] { seen[t].push_back(i); });
                // About one handle in a hundred is kept, 207 per thread, so that some events
                // outlive the drain that ran them while most are freed during it.
                if (i % 97 == 0)
                    kept[t].push_back(std::move(event));
            }
            --posting;
        });
    while (posting > 0)
        dispatcher.poll();
    for (auto& poster : posters)
        poster.join();
    // A poster can add its last events after the loop's final poll has passed its queue. With the
    // posters joined, this poll picks up the rest.
    dispatcher.poll();
    std::vector<int> expected(kPerThread);
    std::iota(expected.begin(), expected.end(), 0);
    for (int t = 0; t < threads; ++t) {
        // Equality with 0 to 19,999 in order rules out a lost, doubled or reordered event in one
        // comparison.
        EXPECT_EQ(seen[t], expected) << "thread " << t;
        for (const EventPtr& event : kept[t])
            ASSERT_TRUE(event->isExecuted() && event->getName() == "Event") << "thread " << t;
    }
}

TEST_F(DispatcherTest, postsRacingShutdownAreEitherRunOrRefused)
{
    std::atomic<bool> go = false;
    std::atomic<int> runs = 0;
    std::atomic<int> posted = 0;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            // The threads spin until they are released together, so that their posts overlap the
            // shutdown instead of finishing before it.
            while (!go) {}
            for (int i = 0; i < 2000; ++i) {
                auto event = dispatcher.addEvent([&runs] { ++runs; });
                dispatcher.scheduleEvent([] {}, 0);
                dispatcher.deferEvent([] {});
                posted += event->isExecuted() ? 0 : 1;
            }
        });
    go = true;
    dispatcher.shutdown();
    for (auto& poster : posters)
        poster.join();
    EXPECT_LE(runs.load(), posted.load());
    dispatcher.poll(); // nothing is left to run, nothing crashes
}

TEST(MainThreadDispatcher, addEventFromTheMainThreadRunsAtOnce)
{
    g_mainThreadDispatcher.init();
    bool ran = false;
    // The callback is called directly inside addEvent. The returned handle itself is not executed,
    // so it reports false although the work is done.
    auto event = g_mainThreadDispatcher.addEvent([&ran] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(event->isExecuted());

    bool scheduledRan = false;
    g_mainThreadDispatcher.scheduleEvent([&] { scheduledRan = true; }, 0);
    EXPECT_FALSE(scheduledRan) << "scheduled events are always queued";

    bool fromWorkerRan = false;
    // From another thread the event is queued for the next poll. The join comes before the flag is
    // read, so the plain bool needs no atomic.
    std::thread([&] { g_mainThreadDispatcher.addEvent([&] { fromWorkerRan = true; }); }).join();
    EXPECT_FALSE(fromWorkerRan);
    g_mainThreadDispatcher.poll();
    EXPECT_TRUE(fromWorkerRan);
    EXPECT_TRUE(scheduledRan);

    // Calling an empty std::function throws, and since the call happens inside addEvent, the
    // exception reaches the poster here rather than a later poll.
    EXPECT_THROW(g_mainThreadDispatcher.addEvent(nullptr), std::bad_function_call);
    g_mainThreadDispatcher.shutdown();
}

}
