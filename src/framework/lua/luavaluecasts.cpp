/*
 * Carries numbers, booleans, strings and functions between native code and Lua, on the stack g_lua
 * holds at the moment. Integers are read as a double and wrapped to 64 bits here, and the header's
 * templates then keep the bits their type needs. A callback goes through three steps:
 * functionReference stores it, pushCallbackFunction brings it back, and callCallbackFunction runs
 * it once its arguments are pushed.
 */
#include "luavaluecasts.h"

#include "luaexception.h"
#include "luainterface.h"
#include "luastack.h"

#include <framework/core/logger.h>

#include <cmath>
#include <limits>

namespace luastack {

uint64_t wrapLargeToBits(double number)
{
    constexpr double kTwoTo63 = 9223372036854775808.0;
    constexpr double kTwoTo64 = 18446744073709551616.0;
    if (!std::isfinite(number))
        return 0;
    // fmod keeps the sign of its first operand, so a negative remainder is moved up by one period:
    // -2^63 - 2048 becomes 2^63 - 2048.
    double whole = std::fmod(std::trunc(number), kTwoTo64);
    if (whole < 0)
        whole += kTwoTo64;
    // Now in [0, 2^64): the upper half goes through the signed range.
    if (whole >= kTwoTo63)
        return static_cast<uint64_t>(static_cast<int64_t>(whole - kTwoTo63)) | (uint64_t{1} << 63);
    return static_cast<uint64_t>(static_cast<int64_t>(whole));
}

// The nearest single-precision value; beyond the float range the infinity of
// that sign, as the conversion itself is undefined there.
float toFloat(double number)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    // Half a unit in the last place above the largest float still rounds to it.
    constexpr double kRoundsToMax = kMax + 0x1p103;
    // The comparison below is strict because the exact midpoint rounds to infinity. NaN and the
    // infinities skip this branch and convert as they are.
    if (std::isfinite(number) && std::fabs(number) > kMax) {
        const float limit = std::fabs(number) < kRoundsToMax ? std::numeric_limits<float>::max() : std::numeric_limits<float>::infinity();
        return number < 0 ? -limit : limit;
    }
    return static_cast<float>(number);
}

}

namespace luabinder::detail {

bool castInteger(int index, uint64_t& bits)
{
    double number = 0;
    if (!luastack::readNumber(g_lua.getState(), index, number))
        return false;
    bits = luastack::wrapToBits(number);
    return true;
}

uint64_t fieldBits(int table, const char* key)
{
    lua_State* L = g_lua.getState();
    lua_getfield(L, table, key);
    // A missing field is pushed as nil and reads as 0; it still takes a slot, hence the pop in
    // either case.
    const uint64_t bits = luastack::wrapToBits(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return bits;
}

int pushInteger(int64_t value)
{
    lua_pushinteger(g_lua.getState(), static_cast<lua_Integer>(value));
    return 1;
}

int functionReference(int index)
{
    lua_State* L = g_lua.getState();
    if (lua_isfunction(L, index)) {
        lua_pushvalue(L, index);
        return g_lua.weakRef();
    }
    // An index past the top is not nil to lua_isnil, so an argument left out gives kNotAFunction
    // here, while readNumber takes it as 0.
    return lua_isnil(L, index) ? kNilFunction : kNotAFunction;
}

bool pushCallbackFunction(int reference)
{
    // Lua is closed at shutdown after the dispatchers stop; a callback that is
    // still held by then has nothing to call.
    if (!g_lua.hasState())
        return false;
    g_lua.getWeakRef(reference);
    if (g_lua.isFunction())
        return true;
    // The value found in place of the function must go, since the caller returns at once on false
    // and pushes nothing more.
    g_lua.pop();
    const LuaException expired("attempt to call an expired lua function from C++,did you forget to hold a reference for that function?", 0);
    g_logger.error("lua function callback failed: {}", expired.what());
    return false;
}

void callCallbackFunction(int numArgs)
{
    try {
        const int rets = g_lua.call(numArgs, -1);
        g_lua.pop(rets);
    } catch (const LuaException& e) {
        g_logger.error("lua function callback failed: {}", e.what());
    }
}

}

bool luavalue_cast(int index, bool& value)
{
    // Lua's own truth: nil, false and a missing value are false, everything else is true, even 0
    // and the empty string.
    value = lua_toboolean(g_lua.getState(), index) != 0;
    return true;
}

bool luavalue_cast(int index, double& value)
{
    return luastack::readNumber(g_lua.getState(), index, value);
}

bool luavalue_cast(int index, float& value)
{
    // Read into a local double, so `value` is narrowed only after the read succeeded.
    double number = 0;
    if (!luastack::readNumber(g_lua.getState(), index, number))
        return false;
    value = luastack::toFloat(number);
    return true;
}

bool luavalue_cast(int index, std::string& value)
{
    value = g_lua.toString(index);
    return true;
}

int luavalue_push(bool value)
{
    lua_pushboolean(g_lua.getState(), value);
    return 1;
}

int luavalue_push(double value)
{
    lua_pushnumber(g_lua.getState(), value);
    return 1;
}

int luavalue_push(float value)
{
    // Widening is exact, so Lua sees the float's own value: 0.1f arrives as about 0.100000001.
    lua_pushnumber(g_lua.getState(), value);
    return 1;
}

int luavalue_push(std::string_view value)
{
    lua_pushlstring(g_lua.getState(), value.data(), value.size());
    return 1;
}

int luavalue_push(const char* value)
{
    // Reads up to the first NUL, unlike the view overload, which passes a length; a null pointer
    // becomes nil.
    lua_pushstring(g_lua.getState(), value);
    return 1;
}
