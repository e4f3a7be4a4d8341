// The bridge from the parsers to the scripts: what each native value
// becomes in Lua, what a missing or failing handler costs, and the calls it
// refuses.

#include <client/assets/light.h>
#include <client/assets/outfitlightcasts.h>
#include <client/game/sessionrecordpushes.h>
#include <client/game/unjustifiedpoints.h>
#include <client/protocol/gamecallbacks.h>
#include <framework/core/position.h>
#include <framework/core/stats.h>
#include <support/logcapture.h>
#include <support/luafixture.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// Raises callbacks from C++ through GameCallbacks::raise and checks what a Lua handler on g_game
// receives, what is logged and what stays on the Lua stack. The fixture installs an onValues
// handler that turns its arguments into one line of text per call and appends it to the Lua global
// calls; the C++ method of that name fetches those lines and empties the list. Tests of failure
// put a broken handler or another value in g_game's place and compare the captured log instead.
class GameCallbacksTest : public LuaFixture
{
protected:
    GameCallbacksTest() : LuaFixture(LuaApi::Client) {}

    // The recorder counts arguments with select('#', ...), so a nil at the end still shows as "nil
    // nil" where the length operator could drop it. Table keys are sorted because pairs promises
    // no order, which keeps the expected text stable.
    void SetUp() override
    {
        LuaFixture::SetUp();
        // Each argument as its type and its value, the way a script would see
        // them; numbers in full.
        run("function shown(value) "
            "  if type(value) == 'number' then "
            "    return string.format(value == math.floor(value) and 'number %.0f' or 'number %.17g', value) "
            "  end "
            "  if type(value) == 'table' then "
            "    local keys = {} for key, field in pairs(value) do keys[#keys + 1] = tostring(key) .. '=' .. tostring(field) end "
            "    table.sort(keys) return 'table ' .. table.concat(keys, ' ') "
            "  end "
            "  return type(value) .. ' ' .. tostring(value) "
            "end "
            "calls = {} "
            "g_game.onValues = function(...) "
            "  local seen = {} for i = 1, select('#', ...) do seen[i] = shown((select(i, ...))) end "
            "  calls[#calls + 1] = table.concat(seen, ', ') "
            "end");
    }

    // Returns the lines recorded since the last call and starts a new list, so a second read in
    // the same test sees only later callbacks.
    std::vector<std::string> calls()
    {
        run("return calls", 1);
        std::vector<std::string> seen;
        luavalue_cast(-1, seen);
        // The result of the run above is still on the stack; left there, it would upset the later
        // checks for an empty stack.
        g_lua.pop();
        run("calls = {}");
        return seen;
    }
};

TEST_F(GameCallbacksTest, eachNativeValueReachesTheScriptAsItsLuaValue)
{
    struct Case
    {
        const char* name;
        std::function<void()> raise;
        // A std::string, not a C string: the row with a zero byte needs its length given, 7 for
        // "string " and 3 for the payload, 10 in all.
        std::string seen;
    };
    // 2^63 prints exactly although it is past 2^53, because a power of two fits a double without
    // rounding.
    const Case rows[] = {
        {"the bytes and words", [] { GameCallbacks::raise("onValues", uint8_t{255}, uint16_t{65535}, int32_t{-5}); },
            "number 255, number 65535, number -5"},
        {"a 32-bit unsigned value over its whole range", [] { GameCallbacks::raise("onValues", uint32_t{4294967295}); },
            "number 4294967295"},
        {"64-bit values as numbers, exact up to 2^53",
            [] { GameCallbacks::raise("onValues", uint64_t{9007199254740992}, int64_t{-3}, uint64_t{1} << 63); },
            "number 9007199254740992, number -3, number 9223372036854775808"},
        {"flags", [] { GameCallbacks::raise("onValues", true, false); }, "boolean true, boolean false"},
        {"a string byte for byte", [] { GameCallbacks::raise("onValues", std::string("a\0b", 3)); }, std::string("string a\0b", 10)},
        {"a position, and the invalid one as nil", [] { GameCallbacks::raise("onValues", Position(1, 2, 3), Position()); },
            "table x=1 y=2 z=3, nil nil"},
        {"a light", [] { GameCallbacks::raise("onValues", Light{.intensity = 7, .color = 215}); }, "table color=215 intensity=7"},
        {"a vector as an array",
            [] {
                GameCallbacks::raise("onValues", std::vector<uint16_t>{4, 5, 6});
            },
            "table 1=4 2=5 3=6"},
        {"a tuple as an array",
            [] {
                GameCallbacks::raise("onValues", std::tuple<uint32_t, std::string>{4000000000U, "x"});
            },
            "table 1=4000000000 2=x"},
        {"a record as its table",
            [] {
                // The values go in by member order but come out by sorted key, so killsMonth with
                // 5 stands before killsWeek with 3.
                GameCallbacks::raise("onValues", UnjustifiedPoints{1, 2, 3, 4, 5, 6, 7});
            },
            "table killsDay=1 killsDayRemaining=2 killsMonth=5 killsMonthRemaining=6 killsWeek=3 killsWeekRemaining=4 skullTime=7"},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        row.raise();
        // One element is expected, so a handler run twice fails as surely as one not run.
        EXPECT_EQ(calls(), std::vector<std::string>{row.seen});
    }
}

TEST_F(GameCallbacksTest, aMissingHandlerOrGlobalCostsNothingAndSaysNothing)
{
    const LogCapture log;
    GameCallbacks::raise("onNobodyListens", 1);
    // From here the recorder cannot be reached through g_game, but its list is a global of its own
    // and can still be read at the end.
    run("g_game = nil");
    GameCallbacks::raise("onValues", 1);
    run("g_game = 5");
    GameCallbacks::raise("onValues", 1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
    EXPECT_EQ(g_lua.stackSize(), 0);
    EXPECT_EQ(calls(), std::vector<std::string>{});
}

TEST_F(GameCallbacksTest, aTableOfHandlersRunsUntilOneSaysItIsDone)
{
    run("ran = '' g_game.onValues = {function() ran = ran .. 'first ' return true end, function() ran = ran .. 'second ' end}");
    GameCallbacks::raise("onValues", 1);
    EXPECT_EQ(text("ran"), "first ");
    EXPECT_EQ(g_lua.stackSize(), 0);
}

// An error stays in the script's world: one line, an empty stack, and the
// next callback of the same message runs.
TEST_F(GameCallbacksTest, aFailingHandlerIsLoggedOnceAndTheNextStillRuns)
{
    run("g_game.onBroken = function() error('handler broke') end");
    const LogCapture log;
    GameCallbacks::raise("onBroken", 1);
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_EQ(log.lines()[0].rfind("ERROR: protected lua call failed: LUA ERROR:\n", 0), 0U) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("handler broke"), std::string::npos);
    EXPECT_EQ(g_lua.stackSize(), 0);
    // The fixture's onValues handler is untouched by the broken one and records this call.
    GameCallbacks::raise("onValues", 2);
    EXPECT_EQ(calls(), std::vector<std::string>{"number 2"});
}

TEST_F(GameCallbacksTest, theResultsOfAHandlerAreDropped)
{
    run("g_game.onThree = function() return 1, 2, 3 end");
    GameCallbacks::raise("onThree");
    EXPECT_EQ(g_lua.stackSize(), 0);
}

TEST_F(GameCallbacksTest, aCallOffTheLuaThreadIsRefused)
{
    const LogCapture log;
    // Joined at once, so the log and the list are read only after the other thread has ended.
    std::thread([] { GameCallbacks::raise("onValues", 1); }).join();
    EXPECT_EQ(calls(), std::vector<std::string>{});
    EXPECT_EQ(log.lines(),
        std::vector<std::string>{"WARNING: callGlobalField(g_game, onValues) is being called outside the context of the lua call."});
}

TEST_F(GameCallbacksTest, eachCallIsTimedUnderTheGlobalAndTheField)
{
    // Drops the zones of earlier calls, so that the count of 1 expected below belongs to this one.
    g_stats.clear(StatsCategory::ScriptCallbacks);
    // A zone of no measurable length would not show in the report.
    run("g_game.onSlow = function() local start = os.clock() repeat until os.clock() - start > 0.002 end");
    GameCallbacks::raise("onSlow");
    EXPECT_NE(g_stats.get(StatsCategory::ScriptCallbacks, 10, false).find("\ng_game:onSlow|1|"), std::string::npos);
}

} // namespace
