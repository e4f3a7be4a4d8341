#pragma once

#include <framework/lua/luaobject.h>

// An item on the map, in a container or shown in a window. Records of the
// game windows refer to items through shared references, and scripts receive
// them as objects.
// FIXME: only its identity so far; the game objects give it its state.
class Item : public LuaObject
{};
