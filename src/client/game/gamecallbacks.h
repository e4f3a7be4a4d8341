#pragma once

// What the session's source files share to tell the scripts: each of the
// session's callbacks is a field of the Lua table g_game; a missing field is
// not called.

#include <framework/lua/luacontainercasts.h>
#include <framework/lua/luageometrycasts.h>
#include <framework/lua/luainterface.h>
#include <framework/lua/luaobject.h>

#include <string>

template<typename... T>
void raiseGameCallback(const std::string& field, const T&... args)
{
    g_lua.callGlobalField("g_game", field, args...);
}
