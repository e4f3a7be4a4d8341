#pragma once

// Native code as Lua functions: a C closure whose one upvalue is a userdata
// holding the callable, and whose entry is made for the callable's type, so
// that a call reaches the callable without a further indirection. Every
// bound function, a LuaCppFunction included, is pushed this way. Only the
// engine's files and the binder include this (it brings in the Lua headers).

#include "luainterface.h"

#include <luajit-2.1/lua.hpp>

#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace luanative {

// The payload of a function userdata: the callable after a header that
// knows how to destroy it. The collection handler destroys it once and
// clears `destroy`.
struct FunctionHolder
{
    void (*destroy)(FunctionHolder* holder);
};

template<typename Callable>
struct TypedFunctionHolder : FunctionHolder
{
    explicit TypedFunctionHolder(Callable&& function) : FunctionHolder{&destroyCallable}, callable(std::move(function)) {}

    static void destroyCallable(FunctionHolder* holder) { static_cast<TypedFunctionHolder*>(holder)->callable.~Callable(); }

    union
    {
        Callable callable;
    };
    ~TypedFunctionHolder() {}
};

// A callable that says it has no state (a wrapped captureless lambda) is
// made anew for each call, and its Lua function needs no userdata at all.
template<typename Callable>
constexpr bool isStateless()
{
    if constexpr (requires { Callable::kStateless; })
        return Callable::kStateless;
    else
        return false;
}
template<typename Callable>
constexpr bool kStateless = isStateless<Callable>();

// Runs the callable; on a native exception leaves the error text alone on
// the stack and returns -1.
template<typename Callable>
int runNative(lua_State* L)
{
    const LuaInterface::NativeCallScope scope(g_lua, L);
    try {
        if constexpr (kStateless<Callable>) {
            return Callable()(&g_lua);
        } else {
            auto* holder = static_cast<TypedFunctionHolder<Callable>*>(lua_touserdata(L, lua_upvalueindex(1)));
            if (!holder->destroy)
                throw std::bad_function_call();
            return holder->callable(&g_lua);
        }
    } catch (...) {
        LuaInterface::takeNativeFailure();
    }
    return LuaInterface::pushNativeFailure(L);
}

// The Lua error, when there is one, is raised here, in a frame that holds
// nothing to destroy.
template<typename Callable>
int nativeEntry(lua_State* L)
{
    const int results = runNative<Callable>(L);
    if (results < 0)
        return lua_error(L);
    return results;
}

// A plain function as a stateless callable: its Lua function is a bare C
// function with the same exception guard as every other.
template<int (*Function)(LuaInterface*)>
struct StatelessFunction
{
    static constexpr bool kStateless = true;
    int operator()(LuaInterface* lua) const { return Function(lua); }
};

// Pushes a Lua function that runs `callable(LuaInterface*)` and returns its
// result count. A native exception that escapes it becomes a Lua error.
template<typename Callable>
void pushNativeFunction(Callable callable)
{
    lua_State* L = g_lua.getState();
    if constexpr (kStateless<Callable>) {
        lua_pushcfunction(L, &nativeEntry<Callable>);
    } else {
        using Holder = TypedFunctionHolder<Callable>;
        static_assert(alignof(Holder) <= alignof(void*), "Lua aligns userdata to pointers only");
        new (lua_newuserdata(L, sizeof(Holder))) Holder(std::move(callable));
        g_lua.setFunctionMetatable();
        lua_pushcclosure(L, &nativeEntry<Callable>, 1);
    }
}

}
