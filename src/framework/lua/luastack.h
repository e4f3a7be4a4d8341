#pragma once

// The conversions of the fundamental values on the Lua stack, inline, for
// the engine and the binder: the luavalue_cast and luavalue_push overloads
// of these types are made of them, and the call adapters use them directly.
// Only the engine's files and the binder include this (it brings in the Lua
// headers).

#include "luaobject.h"

#include <luajit-2.1/lua.hpp>

#include <cstdint>
#include <memory>

namespace luastack {

// Nil, or no value at all: an argument that was not given.
inline bool isNilOrNone(lua_State* L, int index)
{
    return lua_type(L, index) <= LUA_TNIL;
}

// A number, a string that Lua reads as a number, or nil (as 0). The common
// case, a number that is not 0, costs one call.
inline bool readNumber(lua_State* L, int index, double& number)
{
    number = lua_tonumber(L, index);
    return number != 0 || lua_isnumber(L, index) || isNilOrNone(L, index);
}

uint64_t wrapLargeToBits(double number);

// Truncation toward zero, then the remainder modulo 2^64, so that every
// finite number has a defined result and ordinary out-of-range integers wrap
// as two's complement does (-1 gives all bits set); NaN and the infinities
// give 0.
inline uint64_t wrapToBits(double number)
{
    constexpr double kTwoTo63 = 9223372036854775808.0;
    // The conversion itself truncates, and is defined inside this range.
    if (number >= -kTwoTo63 && number < kTwoTo63)
        return static_cast<uint64_t>(static_cast<int64_t>(number));
    return wrapLargeToBits(number);
}

float toFloat(double number);

template<LuaInteger T>
bool castInteger(lua_State* L, int index, T& value)
{
    double number = 0;
    if (!readNumber(L, index, number))
        return false;
    value = luabinder::detail::fromBits<T>(wrapToBits(number));
    return true;
}

template<LuaInteger T>
void pushInteger(lua_State* L, T value)
{
    if constexpr (luabinder::detail::kPushesAsLuaInteger<T>)
        lua_pushinteger(L, static_cast<lua_Integer>(luabinder::detail::asLuaInteger(value)));
    else
        lua_pushnumber(L, static_cast<lua_Number>(value));
}

// The payload of an object userdata. The tag tells it from every other
// userdata (a file of the io library, a bound function) without a look at
// the metatable, which scripts can change through the debug library.
struct ObjectHolder
{
    std::shared_ptr<LuaObject> object;
    const void* tag;
    // The userdata has its class's direct metatable (see
    // LuaClassRegistry::pushObject), and counts among the object's userdata
    // that have it.
    bool direct = false;
};
inline constexpr char kObjectTag = 0;

// The holder of the object userdata at `index`, or null for any other value.
inline ObjectHolder* objectHolderAt(lua_State* L, int index)
{
    void* memory = lua_touserdata(L, index);
    // A light userdata has no size: it fails the size test.
    if (!memory || lua_objlen(L, index) != sizeof(ObjectHolder))
        return nullptr;
    auto* holder = static_cast<ObjectHolder*>(memory);
    return holder->tag == &kObjectTag ? holder : nullptr;
}

}
