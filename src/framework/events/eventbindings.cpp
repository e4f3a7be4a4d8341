// Event: a callback posted to a dispatcher.

#include "luabindings.h"

#include <framework/events/event.h>
#include <framework/lua/luabinder.h>

void registerEventBindings()
{
    g_lua.registerClass<Event>();
    g_lua.bindClassMemberFunction<Event>("cancel", &Event::cancel);
    g_lua.bindClassMemberFunction<Event>("execute", &Event::execute);
    g_lua.bindClassMemberFunction<Event>("isCanceled", &Event::isCanceled);
    g_lua.bindClassMemberFunction<Event>("isExecuted", &Event::isExecuted);
}
