#pragma once

// How the parsers of server messages reach the scripts: each raises
// g_game.<field>(args...) through this bridge once its last field is read,
// so that a message too short for its fields raises nothing.
//
// The arguments become Lua values by their luavalue_push conversions:
// integers of up to 32 bits (the unsigned 32-bit one over its full range)
// and 64-bit values as Lua numbers (exact up to 2^53), flags as booleans,
// strings byte for byte, positions and lights as tables, objects as their
// userdata (nil when empty), vectors as arrays, tuples as arrays by index,
// records as the tables of their own pushes. A field that is not set costs
// two lookups and converts nothing. An error inside a handler is logged as
// "protected lua call failed: ..." and the parser goes on with the stack as
// it found it; a call off the Lua thread is refused with a warning. Each
// call is a timing zone of the script callbacks, "g_game:<field>".

#include <framework/lua/luageometrycasts.h>
#include <framework/lua/luainterface.h>

#include <string>

namespace GameCallbacks {

template<typename... T>
void raise(const std::string& field, const T&... args)
{
    g_lua.callGlobalField("g_game", field, args...);
}

}
