#pragma once

// The building blocks of the asset records' Lua forms: each works on the
// table on top of the Lua stack.

#include <framework/lua/luainterface.h>

#include <string_view>

namespace luarecord {

// Pushes a new table with room for `keys` named fields.
inline void push(int keys)
{
    g_lua.createTable(0, keys);
}

// table[key] = the Lua form of value.
template<typename T>
void setField(std::string_view key, const T& value)
{
    luavalue_push(value);
    g_lua.setField(key);
}

}
