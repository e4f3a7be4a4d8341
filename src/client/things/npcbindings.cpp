// Npc: a non-player character. It has no functions of its own: every
// Creature and Thing function answers through the base classes.

#include "luabindings.h"
#include "npc.h"

#include <framework/lua/luabinder.h>

void registerNpcBindings()
{
    g_lua.registerClass<Npc, Creature>();
}
