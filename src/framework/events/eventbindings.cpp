// Event: a callback posted to a dispatcher, as scripts see it.

#include "luabindings.h"

#include <framework/events/eventobject.h>
#include <framework/lua/luabinder.h>

void registerEventBindings()
{
    g_lua.registerClass<EventObject>();
    g_lua.bindClassMemberFunction<EventObject>("cancel", &EventObject::cancel);
    g_lua.bindClassMemberFunction<EventObject>("execute", &EventObject::execute);
    g_lua.bindClassMemberFunction<EventObject>("isCanceled", &EventObject::isCanceled);
    g_lua.bindClassMemberFunction<EventObject>("isExecuted", &EventObject::isExecuted);
}
