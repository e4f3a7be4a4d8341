// g_dispatcher: the logic thread's dispatcher, whose events run where the
// scripts run. A Lua function given to it is held weakly: the script keeps
// its own reference while it wants the event to run.

#include "luabindings.h"

#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>
#include <framework/lua/luabinder.h>

void registerDispatcherBindings()
{
    constexpr std::string_view table = "g_dispatcher";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "addEvent", &EventDispatcher::addEvent, &g_dispatcher);
    g_lua.bindSingletonFunction(table, "addEventEx", &EventDispatcher::addEventEx, &g_dispatcher);
    g_lua.bindSingletonFunction(table, "scheduleEvent", &EventDispatcher::scheduleEvent, &g_dispatcher);
    g_lua.bindSingletonFunction(table, "scheduleEventEx", &EventDispatcher::scheduleEventEx, &g_dispatcher);
    g_lua.bindSingletonFunction(table, "cycleEvent", &EventDispatcher::cycleEvent, &g_dispatcher);
    g_lua.bindSingletonFunction(table, "cycleEventEx", &EventDispatcher::cycleEventEx, &g_dispatcher);
    g_lua.bindSingletonFunction(table, "deferEvent", &EventDispatcher::deferEvent, &g_dispatcher);
    g_lua.bindSingletonFunction(table, "deferEventEx", &EventDispatcher::deferEventEx, &g_dispatcher);
}
