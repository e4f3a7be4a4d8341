#pragma once

// The building blocks of the record conversions. setField works on the table
// on top of the Lua stack; each push* function adds one table.

#include <client/assets/luarecord.h>
#include <framework/lua/luainterface.h>

#include <iterator>
#include <string_view>

namespace recordtable {

// The asset records' blocks, under this family's names.
inline void pushRecord(int keys)
{
    luarecord::push(keys);
}
using luarecord::setField;

// Arrays from 1, as the framework pushes its vectors.
using luabinder::detail::pushArray;

// Pushes the "map array" of an ordered map with small integer keys: the
// entry of key k at index k + 1; keys the map lacks are holes. `pushEntry`
// takes the key and the value and pushes exactly one value.
template<typename Map, typename PushEntry>
void pushMapArray(const Map& map, PushEntry pushEntry)
{
    g_lua.createTable(static_cast<int>(map.size()), 0);
    for (const auto& [key, value] : map) {
        pushEntry(key, value);
        g_lua.rawSeti(static_cast<int>(key) + 1);
    }
}

}
