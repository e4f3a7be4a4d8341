// ScheduledEvent: an event due after a delay, once or every period.

#include "luabindings.h"

#include <framework/events/scheduledevent.h>
#include <framework/lua/luabinder.h>

void registerScheduledEventBindings()
{
    g_lua.registerClass<ScheduledEvent, Event>();
    g_lua.bindClassMemberFunction<ScheduledEvent>("nextCycle", &ScheduledEvent::nextCycle);
    // The due time in full: its low 32 bits would stop matching
    // g_clock.millis() after 24.8 days of running.
    g_lua.bindClassMemberFunction<ScheduledEvent>("ticks", &ScheduledEvent::dueTime);
    g_lua.bindClassMemberFunction<ScheduledEvent>("remainingTicks", &ScheduledEvent::remainingTicks);
    g_lua.bindClassMemberFunction<ScheduledEvent>("delay", &ScheduledEvent::delay);
    g_lua.bindClassMemberFunction<ScheduledEvent>("cyclesExecuted", &ScheduledEvent::cyclesExecuted);
    g_lua.bindClassMemberFunction<ScheduledEvent>("maxCycles", &ScheduledEvent::maxCycles);
}
