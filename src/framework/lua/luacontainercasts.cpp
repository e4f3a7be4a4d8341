#include "luacontainercasts.h"

#include "luainterface.h"

#include <luajit-2.1/lua.hpp>

namespace luabinder::detail {

namespace {

lua_State* state()
{
    return g_lua.getState();
}

}

bool isTable(int index)
{
    return lua_istable(state(), index);
}

int absoluteIndex(int index)
{
    return g_lua.absoluteIndex(index);
}

void newTable(int arraySize, int hashSize)
{
    lua_createtable(state(), arraySize, hashSize);
}

void rawSetIndex(int table, int n)
{
    lua_rawseti(state(), table, n);
}

void rawSetPair(int table)
{
    lua_rawset(state(), table);
}

void pushNil()
{
    lua_pushnil(state());
}

void pushCopy(int index)
{
    lua_pushvalue(state(), index);
}

bool nextEntry(int table)
{
    return lua_next(state(), table) != 0;
}

void popValues(int count)
{
    lua_pop(state(), count);
}

}
