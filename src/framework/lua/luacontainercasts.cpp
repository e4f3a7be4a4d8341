/*
 * Performs the container templates' stack steps on g_lua's current state, so that they make no Lua
 * API calls themselves.
 */
#include "luacontainercasts.h"

#include "luainterface.h"

#include <luajit-2.1/lua.hpp>

namespace luabinder::detail {

bool isTable(int index)
{
    return lua_istable(g_lua.getState(), index);
}

int absoluteIndex(int index)
{
    return g_lua.absoluteIndex(index);
}

void newTable(int arraySize, int hashSize)
{
    // Both sizes only preallocate; the table can still grow past them.
    lua_createtable(g_lua.getState(), arraySize, hashSize);
}

void rawSetIndex(int table, int n)
{
    lua_rawseti(g_lua.getState(), table, n);
}

void rawSetPair(int table)
{
    lua_rawset(g_lua.getState(), table);
}

void pushNil()
{
    lua_pushnil(g_lua.getState());
}

void pushCopy(int index)
{
    lua_pushvalue(g_lua.getState(), index);
}

bool nextEntry(int table)
{
    // After the last entry the key is popped and nothing pushed, so a finished walk leaves the
    // stack level.
    return lua_next(g_lua.getState(), table) != 0;
}

void popValues(int count)
{
    lua_pop(g_lua.getState(), count);
}

}
