#pragma once

// Counts the calls into functions that scripts defined, through a Lua call
// hook: native functions (a class's create, the object handlers) are the
// program's own and are not counted. Targets that load outside text under
// the promise that it runs no script code check the count stays unchanged.

#include <framework/lua/luainterface.h>

#include <lua.hpp>

#include <string_view>

namespace fuzzscripts {

inline int& calls()
{
    static int count = 0;
    return count;
}

inline void countCall(lua_State* L, lua_Debug* ar)
{
    if (lua_getinfo(L, "S", ar) == 0 || !ar->what || std::string_view(ar->what) == "C")
        return;
    ++calls();
}

// (Re)installs the hook on the program's Lua state.
inline void startCounting()
{
    lua_sethook(g_lua.getState(), countCall, LUA_MASKCALL, 0);
}

inline void stopCounting()
{
    lua_sethook(g_lua.getState(), nullptr, 0, 0);
}

}
