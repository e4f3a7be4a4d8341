#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>
#include <framework/lua/luabinder.h>
#include <framework/lua/luainterface.h>

#include <support/luafixture.h>

#include <mutex>

namespace {

class EventsApiTest : public LuaFixture
{
protected:
    EventsApiTest() : LuaFixture(LuaApi::Framework) {}

    void SetUp() override
    {
        static std::once_flag dispatcherReady;
        std::call_once(dispatcherReady, [] { g_dispatcher.init(); });
        LuaFixture::SetUp();
    }

    void TearDown() override
    {
        // No event of the test stays behind for the next one.
        run("for _, event in ipairs(events or {}) do event:cancel() end");
        g_dispatcher.poll();
        LuaFixture::TearDown();
    }
};

// A long-running program: the due time keeps counting with g_clock.millis
// past the 32 bits of milliseconds (24.8 days).
TEST_F(EventsApiTest, TicksFollowTheClockPastThirtyTwoBits)
{
    g_clock.setCurrentMicros(int64_t{3'000'000'000} * 1000);
    run("event = g_dispatcher.scheduleEvent(function() end, 250)\n"
        "events = {event}");
    EXPECT_EQ(text("event:ticks()"), "3000000250");
    EXPECT_EQ(text("event:ticks() - g_clock.millis()"), "250");
    EXPECT_EQ(text("event:remainingTicks()"), "250");
    g_clock.setCurrentMicros(1000 * 1000);
}

TEST_F(EventsApiTest, ScheduledEventCancelledFromLuaNeverRuns)
{
    g_clock.setCurrentMicros(1000 * 1000);
    run("ran = false\n"
        "function work() ran = true end\n"
        "event = g_dispatcher.scheduleEventEx('Work', work, 10)\n"
        "events = {event}\n"
        "Event.cancel(event)");
    EXPECT_EQ(text("event:isCanceled() and ScheduledEvent.isCanceled(event)"), "true");
    g_clock.setCurrentMicros(2000 * 1000);
    g_dispatcher.poll();
    EXPECT_EQ(text("ran or event:isExecuted()"), "false");
}

TEST_F(EventsApiTest, ExecuteRunsTheScheduledEventsOwnCycle)
{
    run("count = 0\n"
        "event = g_dispatcher.cycleEvent(function() count = count + 1 end, 1000)\n"
        "events = {event}\n"
        "event:execute()");
    EXPECT_EQ(text("count .. ' ' .. event:cyclesExecuted() .. ' ' .. event:maxCycles()"), "1 1 0");
}

// A native post is a plain record until a script is given the event; from
// then on the script sees one object for it, whose fields stay with the
// event however often it is pushed, and which holds the event while a
// script does.
TEST_F(EventsApiTest, EventPostedNativelyIsOneObjectForScriptsOnceTheyGetIt)
{
    int runs = 0;
    EventPtr event = g_dispatcher.addEvent([&runs] { ++runs; });
    const std::weak_ptr<Event> watch = event;
    g_lua.bindGlobalFunction("pending", [event] { return event; });
    g_lua.bindGlobalFunction("same", [event](const EventPtr& given) { return given == event; });

    run("first = pending()\n"
        "first.note = 'kept'\n"
        "second = pending()");
    EXPECT_EQ(text("first:getClassName() .. ' ' .. tostring(first == second) .. ' ' .. second.note"), "Event true kept");
    EXPECT_EQ(text("same(second)"), "true");
    run("first, second = nil, nil");
    g_lua.collectGarbage();
    EXPECT_EQ(text("pending().note"), "kept");

    // The script cancels it; the native handle sees it, and it never runs.
    run("held = pending()\n"
        "held:cancel()");
    g_lua.bindGlobalFunction("pending", [] {});
    g_lua.bindGlobalFunction("same", [] {});
    EXPECT_TRUE(event->isCanceled());
    g_dispatcher.poll();
    EXPECT_EQ(runs, 0);

    event.reset();
    g_lua.collectGarbage();
    EXPECT_FALSE(watch.expired()) << "the script still holds the event";
    run("held = nil");
    g_lua.collectGarbage();
    EXPECT_TRUE(watch.expired());
}

TEST_F(EventsApiTest, ScheduledEventSeenThroughItsBaseIsAScheduledEvent)
{
    const EventPtr event = g_dispatcher.scheduleEvent([] {}, 50);
    g_lua.bindGlobalFunction("pending", [event] { return event; });
    run("held = pending()\n"
        "events = {held}");
    EXPECT_EQ(text("held:getClassName() .. ' ' .. held:delay() .. ' ' .. held:maxCycles()"), "ScheduledEvent 50 1");
    g_lua.bindGlobalFunction("pending", [] {});
}

}
