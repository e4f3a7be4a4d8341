// StaticText: a speech bubble that scripts make and fill.

#include "luabindings.h"
#include "statictext.h"

#include <framework/lua/luabinder.h>
#include <framework/lua/luageometrycasts.h>

// Lets scripts create a bubble, add messages and set its text, font and colour. The factory uses
// make_shared because the bubble's timed events take shared pointers to it; position and drawing
// are left to C++ callers.
void registerStaticTextBindings()
{
    g_lua.registerClass<StaticText>();
    g_lua.bindClassStaticFunction<StaticText>("create", [] { return std::make_shared<StaticText>(); });
    g_lua.bindClassMemberFunction<StaticText>("addMessage", &StaticText::addMessage);
    g_lua.bindClassMemberFunction<StaticText>("setText", &StaticText::setText);
    g_lua.bindClassMemberFunction<StaticText>("setFont", &StaticText::setFont);
    g_lua.bindClassMemberFunction<StaticText>("setColor", &StaticText::setColor);
    g_lua.bindClassMemberFunction<StaticText>("getColor", &StaticText::getColor);
}
