#pragma once

#include <framework/lua/luaobject.h>

// An open container window's model: the items it shows, by slot.
// FIXME: only its identity so far; the containers give it its state.
class Container : public LuaObject
{};
