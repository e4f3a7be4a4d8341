/*
 * Checks the text reports that scripts get from g_stats, down to the exact figures. The tests add
 * zone records natively and read them back through Lua, while a static counter replaces the time
 * source, so elapsed times are known numbers. g_stats is global: it is cleared before and after
 * each test, and the real time source is put back at the end.
 */
#include <framework/core/stats.h>
#include <framework/core/time.h>
#include <framework/lua/luainterface.h>

#include <support/luafixture.h>

#include <cstdint>

namespace {

// g_stats from Lua, on a clock of the test's own.
class StatsApiTest : public LuaFixture
{
protected:
    StatsApiTest() : LuaFixture(LuaApi::Framework) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        s_now = 0;
        g_stats.setTimeSource([] { return s_now; });
        g_stats.clearAll();
        // The reports measure from the category's last clear.
        g_stats.clear(StatsCategory::ServerMessages);
        // Moved on after the clears, so the reports show 5000 microseconds elapsed.
        s_now = 5000;
    }

    void TearDown() override
    {
        // Undoes a pause that a failed test may have left behind.
        g_stats.resume();
        g_stats.clearAll();
        g_stats.setTimeSource(&stdext::micros);
        LuaFixture::TearDown();
    }

    static void addZone(const char* name, int64_t micros)
    {
        g_stats.addZone(StatsCategory::ServerMessages, StatsZoneRecord{micros, name, "extra"});
    }

    static inline int64_t s_now = 0;
};

TEST_F(StatsApiTest, ReportsWhatTheZonesMeasured)
{
    addZone("parseMessage", 3000);
    addZone("parseMessage", 500);
    // Two calls add up to 3000 + 500 = 3500.
    EXPECT_EQ(text("g_stats.get(6, 10, false)"), "Stats|6|10|5000|3500|5000\nparseMessage|2|3500\n");
    // The call of 500 microseconds stays out of the slow list.
    EXPECT_EQ(text("g_stats.getSlow(6, 10, 1, false)"), "Slow|6|10|1|5000\nparseMessage|3000|extra\n");
    // types() counts the categories: the last of them (server messages)
    // reports, a number past it is no category.
    EXPECT_EQ(text("g_stats.get(g_stats.types() - 1, 10, false) == g_stats.get(6, 10, false)"), "true");
    EXPECT_EQ(text("g_stats.get(g_stats.types(), 10, false)"), "");
    EXPECT_EQ(text("g_stats.get(99, 10, false)"), "");

    run("g_stats.clearSlow(6)");
    // Clearing the slow list keeps the header, while clear below leaves an empty text.
    EXPECT_EQ(text("g_stats.getSlow(6, 10, 0, false)"), "Slow|6|10|0|5000\n");
    run("g_stats.clear(6)");
    EXPECT_EQ(text("g_stats.get(6, 10, false)"), "");
}

TEST_F(StatsApiTest, PausedStatsCountNothing)
{
    run("g_stats.pause()");
    addZone("ignored", 2000);
    run("g_stats.resume()");
    addZone("counted", 2000);
    // A zone that ends during the pause is dropped, not added on resume.
    EXPECT_EQ(text("g_stats.get(6, 10, false):find('ignored')"), "nil");
    EXPECT_EQ(text("g_stats.get(6, 10, false):find('counted') ~= nil"), "true");

    run("g_stats.resetSleepTime()");
    EXPECT_EQ(text("g_stats.getSleepTime()"), "0");
    EXPECT_EQ(text("type(g_stats.getWidgetsInfo(10, true))"), "string");
}

}
