#pragma once

// How native values cross to Lua and back. Two families of overloads:
//
//   bool luavalue_cast(int index, T& value)  reads the Lua value at a stack
//       index (negative counts from the top) into `value`; false when it does
//       not convert, and `value` is then unspecified. Never pops.
//   int luavalue_push(const T& value)        pushes the value; returns how
//       many Lua values it pushed (1 for every type so far).
//
// Each kind of value has its overloads in its own header: this one holds the
// fundamental types and the Lua functions held as native callbacks; objects
// derived from LuaObject are in luaobject.h, points, sizes, rectangles,
// colours and positions in luageometrycasts.h, markup nodes in the
// resource layer's luazbmlcasts.h.
//
// NOTE: generic code (the binder, callbacks, containers) finds overloads for
// our own classes by argument-dependent lookup wherever they are declared.
// Overloads for standard types (std::vector, std::map, ...) are found only
// when declared before that generic code: put them in a header included at
// the end of this one.
//
// All of it runs on the Lua thread, on the stack that g_lua works on.

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace luabinder::detail {

// The number at `index` truncated toward zero and wrapped into 64 bits
// (modulo 2^64); NaN and the infinities read as 0. Accepts numbers, strings
// that Lua reads as numbers, and nil (0).
bool castInteger(int index, uint64_t& bits);

// The weak reference of a function at `index` (LuaInterface::weakRef),
// kNilFunction for nil, kNotAFunction for any other value.
constexpr int kNilFunction = -1;
constexpr int kNotAFunction = -2;
int functionReference(int index);
// Pushes the function held by a callback; false, with the failure logged,
// when it was collected (or when Lua is gone).
bool pushCallbackFunction(int reference);
// Calls the function below its `numArgs` pushed arguments and drops its
// results; a failure is logged, never passed on.
void callCallbackFunction(int numArgs);

}

template<typename T>
concept LuaInteger = (std::integral<T> && !std::same_as<T, bool>) || std::is_enum_v<T>;

namespace luabinder::detail {

// The low bits of a wrapped number that make a T; an enumeration has the
// width of its underlying type.
template<LuaInteger T>
T fromBits(uint64_t bits)
{
    if constexpr (std::is_enum_v<T>)
        return static_cast<T>(static_cast<std::underlying_type_t<T>>(bits));
    else
        return static_cast<T>(bits);
}

// The number in the field `key` of the table at `table`, wrapped as
// castInteger wraps it; 0 when the field is missing or no number. The
// record and geometry tables read their fields so.
uint64_t fieldBits(int table, const char* key);

template<LuaInteger T>
T integerField(int table, const char* key)
{
    return fromBits<T>(fieldBits(table, key));
}

}

bool luavalue_cast(int index, bool& value);
bool luavalue_cast(int index, double& value);
bool luavalue_cast(int index, float& value);
// Strings byte for byte, numbers as Lua's text of them, anything else as the
// empty text; never fails. (A parameter that is a text view is read as such a
// copy, cut at its first NUL byte: a view into Lua would not outlive a
// collection.)
bool luavalue_cast(int index, std::string& value);

// Integers and enumerations keep the low bits of the wrapped number: -1 is
// 255 for an unsigned 8-bit integer, 300 is 44.
template<LuaInteger T>
bool luavalue_cast(int index, T& value)
{
    uint64_t bits = 0;
    if (!luabinder::detail::castInteger(index, bits))
        return false;
    value = luabinder::detail::fromBits<T>(bits);
    return true;
}

int luavalue_push(bool value);
int luavalue_push(double value);
int luavalue_push(float value);
int luavalue_push(std::string_view value);
// Without it a literal would take the boolean overload.
int luavalue_push(const char* value);
namespace luabinder::detail {
int pushInteger(int64_t value);
}

namespace luabinder::detail {
// Integers of up to 32 bits (but the unsigned 32-bit one) and enumerations
// become Lua integers; wider ones and the unsigned 32-bit one Lua numbers.
template<LuaInteger T>
constexpr bool kPushesAsLuaInteger = std::is_enum_v<T> || sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>);

// The value as the signed integer that Lua is given.
template<LuaInteger T>
constexpr int64_t asLuaInteger(T value)
{
    if constexpr (std::is_enum_v<T>)
        return static_cast<int64_t>(static_cast<std::underlying_type_t<T>>(value));
    else
        return static_cast<int64_t>(value);
}
}

template<LuaInteger T>
int luavalue_push(T value)
{
    if constexpr (luabinder::detail::kPushesAsLuaInteger<T>)
        return luabinder::detail::pushInteger(luabinder::detail::asLuaInteger(value));
    else
        return luavalue_push(static_cast<double>(value));
}

// A Lua function kept by native code. It holds only a weak reference: the
// script keeps the function alive, and a call after it was collected logs
// "lua function callback failed: ..." and does nothing else. Calls must run
// on the Lua thread; errors inside the function are logged, never passed on.
template<typename... Args>
class LuaCallback
{
public:
    explicit LuaCallback(int reference) : m_reference(reference) {}

    void operator()(const Args&... args) const
    {
        if (!luabinder::detail::pushCallbackFunction(m_reference))
            return;
        const int numArgs = (0 + ... + luavalue_push(args));
        luabinder::detail::callCallbackFunction(numArgs);
    }

private:
    int m_reference;
};

// A function gives a callback, nil an empty one; any other value fails.
template<typename... Args>
bool luavalue_cast(int index, std::function<void(Args...)>& callback)
{
    const int reference = luabinder::detail::functionReference(index);
    if (reference == luabinder::detail::kNotAFunction)
        return false;
    if (reference == luabinder::detail::kNilFunction)
        callback = nullptr;
    else
        callback = LuaCallback<std::decay_t<Args>...>(reference);
    return true;
}

#include "luacontainercasts.h"
