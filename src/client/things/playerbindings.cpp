// Player: another player on the map (the local player derives from it). It
// has no functions of its own: every Creature and Thing function answers
// through the base classes.

#include "luabindings.h"
#include "player.h"

#include <framework/lua/luabinder.h>

void registerPlayerBindings()
{
    g_lua.registerClass<Player, Creature>();
}
