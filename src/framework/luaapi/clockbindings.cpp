// g_clock: the application clock as of the last update, and the live time.

#include "frameworkbindings.h"

#include <framework/core/clock.h>
#include <framework/lua/luabinder.h>

void registerClockBindings()
{
    constexpr std::string_view table = "g_clock";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "micros", &Clock::micros, &g_clock);
    g_lua.bindSingletonFunction(table, "millis", &Clock::millis, &g_clock);
    g_lua.bindSingletonFunction(table, "seconds", &Clock::seconds, &g_clock);
    g_lua.bindSingletonFunction(table, "realMillis", &Clock::realMillis, &g_clock);
    g_lua.bindSingletonFunction(table, "realMicros", &Clock::realMicros, &g_clock);
}
