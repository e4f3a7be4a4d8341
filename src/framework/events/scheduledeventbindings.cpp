// ScheduledEvent: an event due after a delay, once or every period.

#include "luabindings.h"

#include <framework/events/scheduledeventobject.h>
#include <framework/lua/luabinder.h>

void registerScheduledEventBindings()
{
    g_lua.registerClass<ScheduledEventObject, EventObject>();
    g_lua.bindClassMemberFunction<ScheduledEventObject>("nextCycle", &ScheduledEventObject::nextCycle);
    // The due time in full: its low 32 bits would stop matching
    // g_clock.millis() after 24.8 days of running.
    g_lua.bindClassMemberFunction<ScheduledEventObject>("ticks", &ScheduledEventObject::dueTime);
    g_lua.bindClassMemberFunction<ScheduledEventObject>("remainingTicks", &ScheduledEventObject::remainingTicks);
    g_lua.bindClassMemberFunction<ScheduledEventObject>("delay", &ScheduledEventObject::delay);
    g_lua.bindClassMemberFunction<ScheduledEventObject>("cyclesExecuted", &ScheduledEventObject::cyclesExecuted);
    g_lua.bindClassMemberFunction<ScheduledEventObject>("maxCycles", &ScheduledEventObject::maxCycles);
}
