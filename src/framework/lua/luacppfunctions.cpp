// Native functions as Lua functions: the userdata that owns each one, and the
// one entry through which Lua calls them all.

#include "luainterface.h"

#include "luabindingstate.h"

#include <framework/core/exception.h>

#include <luajit-2.1/lua.hpp>

#include <exception>
#include <new>

static_assert(alignof(LuaCppFunction) <= alignof(void*), "Lua aligns userdata to pointers only");

// Works on the calling state (a coroutine has its own stack) and counts the
// nesting for the call's life, also when an exception leaves it.
class LuaInterface::CallScope
{
public:
    CallScope(LuaInterface& lua, lua_State* state) : m_lua(lua), m_previous(lua.L)
    {
        m_lua.L = state;
        m_lua.enterCppCallback();
    }
    ~CallScope()
    {
        m_lua.leaveCppCallback();
        m_lua.L = m_previous;
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    LuaInterface& m_lua;
    lua_State* m_previous;
};

void LuaInterface::installBindings()
{
    lua_newtable(L);
    lua_pushcfunction(L, collectCppFunction);
    lua_setfield(L, -2, "__gc");
    m_bindings->functionMetatableRef = ref();
}

void LuaInterface::pushCppFunction(LuaCppFunction function)
{
    void* memory = lua_newuserdata(L, sizeof(LuaCppFunction));
    new (memory) LuaCppFunction(std::move(function));
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_bindings->functionMetatableRef);
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, cppFunctionCallback, 1);
}

// Empties the held function instead of destroying it, so that a second call
// (a script may reach the handler through the debug library) does no harm.
int LuaInterface::collectCppFunction(lua_State* state)
{
    const bool ours = lua_type(state, 1) == LUA_TUSERDATA && lua_getmetatable(state, 1) != 0
        && (lua_rawgeti(state, LUA_REGISTRYINDEX, g_lua.m_bindings->functionMetatableRef), lua_rawequal(state, -1, -2) != 0);
    if (ours)
        *static_cast<LuaCppFunction*>(lua_touserdata(state, 1)) = nullptr;
    lua_settop(state, 0);
    return 0;
}

// The Lua error, when there is one, is raised here, in a frame that holds
// nothing to destroy.
int LuaInterface::cppFunctionCallback(lua_State* state)
{
    const int results = g_lua.runCppFunction(state);
    if (results < 0)
        return lua_error(state);
    return results;
}

// Runs the held function; on a native exception leaves the error text alone
// on the stack and returns -1.
int LuaInterface::runCppFunction(lua_State* state)
{
    auto& function = *static_cast<LuaCppFunction*>(lua_touserdata(state, lua_upvalueindex(1)));
    const CallScope scope(*this, state);
    std::string prefix;
    std::string text;
    try {
        return function(this);
    } catch (const stdext::exception& e) {
        prefix = "C++ call failed: ";
        text = e.what();
    } catch (const std::exception& e) {
        prefix = "C++ std::exception: ";
        text = e.what();
    } catch (...) {
        // A Lua error raised below (an unprotected call) travels as an
        // exception that is not C++'s; it must go on to its handler.
        if (!std::current_exception())
            throw;
        text = "Unknown C++ exception";
    }
    lua_settop(state, 0);
    const std::string message = prefix + addTraceback(text, 0);
    lua_pushlstring(state, message.data(), message.size());
    return -1;
}
