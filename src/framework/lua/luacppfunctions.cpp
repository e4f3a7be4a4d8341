// Native functions as Lua functions: the metatable of the userdata that own
// them, and what a native function that fails leaves as its Lua error.

#include "luainterface.h"

#include "luabindingstate.h"
#include "luanativefunction.h"

#include <framework/core/exception.h>

#include <exception>

void LuaInterface::installBindings()
{
    lua_newtable(L);
    lua_pushcfunction(L, collectCppFunction);
    lua_setfield(L, -2, "__gc");
    m_bindings->functionMetatableRef = ref();
}

void LuaInterface::setFunctionMetatable()
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_bindings->functionMetatableRef);
    lua_setmetatable(L, -2);
}

void LuaInterface::pushCppFunction(LuaCppFunction function)
{
    luanative::pushNativeFunction(std::move(function));
}

void LuaInterface::setGlobalTableField(std::string_view global, std::string_view name)
{
    getGlobal(global);
    insert(-2);
    setField(name);
    pop();
}

// Destroys the held callable once; a second call (a script may reach the
// handler through the debug library) finds nothing to destroy.
int LuaInterface::collectCppFunction(lua_State* state)
{
    const bool ours = lua_type(state, 1) == LUA_TUSERDATA && lua_getmetatable(state, 1) != 0 &&
        (lua_rawgeti(state, LUA_REGISTRYINDEX, g_lua.m_bindings->functionMetatableRef), lua_rawequal(state, -1, -2) != 0);
    if (ours) {
        auto* holder = static_cast<luanative::FunctionHolder*>(lua_touserdata(state, 1));
        if (auto* destroy = std::exchange(holder->destroy, nullptr))
            destroy(holder);
    }
    lua_settop(state, 0);
    return 0;
}

void LuaInterface::takeNativeFailure()
{
    BindingState& bindings = *g_lua.m_bindings;
    try {
        throw;
    } catch (const stdext::exception& e) {
        bindings.failurePrefix = "C++ call failed: ";
        bindings.failureText = e.what();
    } catch (const std::exception& e) {
        bindings.failurePrefix = "C++ std::exception: ";
        bindings.failureText = e.what();
    } catch (...) {
        // A Lua error raised below (an unprotected call) travels as an
        // exception that is not C++'s; it must go on to its handler.
        if (!std::current_exception())
            throw;
        bindings.failurePrefix.clear();
        bindings.failureText = "Unknown C++ exception";
    }
}

int LuaInterface::pushNativeFailure(lua_State* state)
{
    BindingState& bindings = *g_lua.m_bindings;
    lua_settop(state, 0);
    const std::string message = bindings.failurePrefix + g_lua.addTraceback(bindings.failureText, 0);
    lua_pushlstring(state, message.data(), message.size());
    return -1;
}
