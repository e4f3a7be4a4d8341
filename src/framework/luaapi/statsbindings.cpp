// g_stats: the program's timing measurements of itself, as report texts.

#include "frameworkbindings.h"

#include <framework/core/stats.h>
#include <framework/lua/luabinder.h>

void registerStatsBindings()
{
    constexpr std::string_view table = "g_stats";
    // The table has to exist before the functions below are added to it under the same name.
    g_lua.registerSingletonClass(table);
    // Each member pointer is paired with the address of the one g_stats object, so a clear or
    // pause from a script affects the measurements C++ code records there. No cast picks an
    // overload here, so overloading one of these methods would make its line ambiguous.
    g_lua.bindSingletonFunction(table, "types", &Stats::types, &g_stats);
    g_lua.bindSingletonFunction(table, "get", &Stats::get, &g_stats);
    g_lua.bindSingletonFunction(table, "clear", &Stats::clear, &g_stats);
    g_lua.bindSingletonFunction(table, "clearAll", &Stats::clearAll, &g_stats);
    g_lua.bindSingletonFunction(table, "pause", &Stats::pause, &g_stats);
    g_lua.bindSingletonFunction(table, "resume", &Stats::resume, &g_stats);
    g_lua.bindSingletonFunction(table, "getSlow", &Stats::getSlow, &g_stats);
    g_lua.bindSingletonFunction(table, "clearSlow", &Stats::clearSlow, &g_stats);
    g_lua.bindSingletonFunction(table, "getSleepTime", &Stats::getSleepTime, &g_stats);
    g_lua.bindSingletonFunction(table, "resetSleepTime", &Stats::resetSleepTime, &g_stats);
    g_lua.bindSingletonFunction(table, "getWidgetsInfo", &Stats::getWidgetsInfo, &g_stats);
}
