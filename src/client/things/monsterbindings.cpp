// Monster: a monster. It has no functions of its own: every
// Creature and Thing function answers through the base classes.

#include "luabindings.h"
#include "monster.h"

#include <framework/lua/luabinder.h>

void registerMonsterBindings()
{
    g_lua.registerClass<Monster, Creature>();
}
