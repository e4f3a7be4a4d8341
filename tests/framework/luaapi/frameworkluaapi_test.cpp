/*
 * Checks the framework API from the script side: Lua chunks post events or log messages, the test
 * moves the clock and polls g_dispatcher by hand, and script expressions tell what ran. Nothing
 * posted runs before a poll, so the order of setMillis, collectGarbage and poll decides each
 * result. Queued events do not keep their Lua functions alive, which is why the scripts hold their
 * handlers in globals.
 */
#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>
#include <framework/lua/luaexception.h>
#include <framework/lua/luainterface.h>

#include <support/logcapture.h>
#include <support/luafixture.h>

#include <mutex>

namespace {

// The framework's API in a fresh state, g_dispatcher ready and the clock at
// a known time. Every test leaves no event of its own pending.
class FrameworkLuaApiTest : public LuaFixture
{
protected:
    FrameworkLuaApiTest() : LuaFixture(LuaApi::Framework) {}

    void SetUp() override
    {
        // Initialises g_dispatcher once for the tests of this fixture, however many of them run in
        // the process.
        static std::once_flag dispatcherReady;
        std::call_once(dispatcherReady, [] { g_dispatcher.init(); });
        setMillis(1000);
        LuaFixture::SetUp();
    }

    void TearDown() override
    {
        // A listener set by a test is a function of its Lua state, so it is dropped before the
        // base fixture tears down.
        g_logger.setOnLog({});
        g_logger.setLevel(Fw::LogDebug);
        LuaFixture::TearDown();
    }

    // The clock is set in microseconds, so 1050 becomes 1,050,000.
    static void setMillis(ticks_t millis) { g_clock.setCurrentMicros(millis * 1000); }
};

TEST_F(FrameworkLuaApiTest, ScheduledEventFromLuaRunsOnceItIsDue)
{
    run("ran = 0\n"
        "function work() ran = ran + 1 end\n"
        "event = g_dispatcher.scheduleEvent(work, 50)");
    EXPECT_EQ(text("event:getClassName()"), "ScheduledEvent");
    // Scheduled at 1000 with a delay of 50, the event is due at 1050, has 50 left and runs for one
    // cycle.
    EXPECT_EQ(text("event:delay() .. ' ' .. event:ticks() .. ' ' .. event:remainingTicks() .. ' ' .. event:maxCycles()"), "50 1050 50 1");

    // The clock still shows 1000, so this poll must leave the event waiting.
    g_dispatcher.poll();
    EXPECT_EQ(text("ran"), "0");
    // Exactly the due time: an event runs when its tick is reached, not only once it has passed.
    setMillis(1050);
    g_dispatcher.poll();
    EXPECT_EQ(text("ran"), "1");
    // Reached through the base class Event.
    EXPECT_EQ(text("event:isExecuted()"), "true");
    EXPECT_EQ(text("event:cyclesExecuted()"), "1");
}

TEST_F(FrameworkLuaApiTest, EventsFromLuaRunAndCancel)
{
    // The handlers table keeps the closures returned by mark alive until the poll.
    run("order = {}\n"
        "function mark(name) return function() order[#order + 1] = name end end\n"
        "handlers = {mark('added'), mark('named'), mark('deferred'), mark('cancelled')}\n"
        "added = g_dispatcher.addEvent(handlers[1])\n"
        "named = g_dispatcher.addEventEx('Named', handlers[2])\n"
        "g_dispatcher.deferEvent(handlers[3])\n"
        "cancelled = g_dispatcher.cycleEventEx('Cycle', handlers[4], 10)\n"
        "cancelled:cancel()");
    EXPECT_EQ(text("added:getClassName() .. ' ' .. tostring(added:isCanceled())"), "Event false");
    EXPECT_EQ(text("cancelled:isCanceled()"), "true");
    // ticks belongs to ScheduledEvent, so a plain Event has no such field.
    EXPECT_EQ(text("added.ticks"), "nil");
    // Far past the 10 ms period of the cycle event, so only its cancellation can explain why it is
    // missing from the order below.
    setMillis(2000);
    g_dispatcher.poll();
    EXPECT_EQ(text("table.concat(order, ' ')"), "added named deferred");
}

TEST_F(FrameworkLuaApiTest, EventOfACollectedFunctionReportsItAndTheDispatcherGoesOn)
{
    const LogCapture capture;
    // Nothing refers to the first function once the chunk ends, while the second stays reachable
    // through the global kept.
    run("g_dispatcher.addEvent(function() end)\n"
        "kept = function() keptRan = true end\n"
        "g_dispatcher.addEvent(kept)");
    // Has to come before the poll, or the first function could still be there when its event runs.
    g_lua.collectGarbage();
    g_dispatcher.poll();
    EXPECT_EQ(text("keptRan"), "true");
    // The expired function is logged as an error and not thrown out of poll, so the event queued
    // behind it still runs.
    EXPECT_TRUE(capture.saw("ERROR: lua function callback failed: LUA ERROR: attempt to call an expired lua function from C++"));
}

TEST_F(FrameworkLuaApiTest, DispatcherRefusesWhatIsNoFunction)
{
    try {
        run("g_dispatcher.addEvent(5)");
        // Reached only if the script call did not throw.
        FAIL() << "no error";
    } catch (const LuaException& e) {
        EXPECT_NE(std::string_view(e.what()).find(
                      "C++ call failed: LUA ERROR: attempt to cast a 'number' lua value to 'class std::function<void __cdecl(void)>'"),
            std::string_view::npos)
            << e.what();
    }
    // Unlike a number, nil passes the conversion and an event object comes back, but the poll does
    // not count it as executed.
    run("empty = g_dispatcher.addEvent(nil)");
    g_dispatcher.poll();
    EXPECT_EQ(text("empty:isExecuted()"), "false");
}

TEST_F(FrameworkLuaApiTest, LoggerWritesAndCallsTheScriptListenerLater)
{
    const LogCapture capture;
    // The time differs from run to run, so the listener notes only its type.
    run("heard = {}\n"
        "function listen(level, message, time) heard[#heard + 1] = level .. ':' .. message .. ':' .. type(time) end\n"
        "g_logger.setOnLog(listen)\n"
        "g_logger.info('from a script')\n"
        "g_logger.log(4, 'with a level')\n"
        "g_logger.setLevel(3)\n"
        "level = g_logger.getLevel()");
    EXPECT_EQ(text("level"), "3");
    // The listener is called through the dispatcher, so it has heard nothing until the poll.
    EXPECT_EQ(text("#heard"), "0");
    g_dispatcher.poll();
    // info arrives as level 2, and the level 4 message already carries its ERROR prefix. Raising
    // the level to 3 afterwards does not withdraw the level 2 message, which was logged before.
    EXPECT_EQ(text("table.concat(heard, ' ')"), "2:from a script:number 4:ERROR: with a level:number");
    const std::string log = capture.text();
    EXPECT_NE(log.find("from a script\nERROR: with a level\n"), std::string::npos) << log;
}

TEST_F(FrameworkLuaApiTest, FrameworkTablesAreThere)
{
    for (const char* name :
        {"g_logger", "g_dispatcher", "Event", "ScheduledEvent", "LuaObject", "g_window", "g_mouse", "g_graphics", "g_atlas", "g_textures",
            "g_fonts", "g_particles", "g_shaders", "ShaderProgram", "PainterShaderProgram", "ParticleEffectType"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(text("type(" + std::string(name) + ")"), "table");
    }
    EXPECT_EQ(text("ScheduledEvent.__baseName"), "Event");
    // Scripts cannot construct an Event themselves; they get one from g_dispatcher.
    EXPECT_EQ(text("Event.create"), "nil");
    EXPECT_EQ(text("type(g_logger.fireOldMessages)"), "function");
    EXPECT_EQ(text("type(g_dispatcher.deferEventEx)"), "function");
}

// g_atlas reports the atlases of the draw pools, which have none before
// they are built.
TEST_F(FrameworkLuaApiTest, AtlasStatsComeFromTheDrawPools)
{
    EXPECT_EQ(text("g_atlas.getStats()"), "map=disabled | fg=disabled");
}

}
