/*
 * Wraps the Lua C API around the one state pointer L, which has to be set before any of these
 * calls, as none of them tests it. Named access pushes its key with an explicit length and then
 * uses the general table calls. Since that push shifts every index counted from the top, field
 * access first fixes the table's position. Text reads and type names check the index before Lua
 * sees it.
 */
#include "luavaluestack.h"

#include <luajit-2.1/lua.hpp>

int LuaValueStack::ref()
{
    // A nil takes no registry slot: it gives LUA_REFNIL, for which getRef pushes nil and unref
    // does nothing.
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

void LuaValueStack::unref(int ref)
{
    // The number may be handed out again by a later ref, so it must not be used after this.
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

void LuaValueStack::getRef(int ref)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
}

int LuaValueStack::stackSize() const
{
    return lua_gettop(L);
}

int LuaValueStack::absoluteIndex(int index) const
{
    // With 5 values on the stack, -1 becomes 5 and -2 becomes 4.
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

void LuaValueStack::clearStack()
{
    lua_settop(L, 0);
}

void LuaValueStack::pop(int count)
{
    lua_pop(L, count);
}

void LuaValueStack::insert(int index)
{
    lua_insert(L, index);
}

void LuaValueStack::remove(int index)
{
    lua_remove(L, index);
}

void LuaValueStack::pushValue(int index)
{
    lua_pushvalue(L, index);
}

void LuaValueStack::resizeStack(int size)
{
    lua_settop(L, size);
}

void LuaValueStack::pushNil()
{
    lua_pushnil(L);
}

void LuaValueStack::pushBoolean(bool value)
{
    lua_pushboolean(L, value);
}

void LuaValueStack::pushInteger(int64_t value)
{
    // Lua numbers are doubles here, so magnitudes above 2^53 can lose low bits: 2^53 + 1 arrives
    // as 2^53.
    lua_pushinteger(L, static_cast<lua_Integer>(value));
}

void LuaValueStack::pushNumber(double value)
{
    lua_pushnumber(L, value);
}

void LuaValueStack::pushString(std::string_view value)
{
    lua_pushlstring(L, value.data(), value.size());
}

void LuaValueStack::newTable()
{
    lua_newtable(L);
}

void LuaValueStack::createTable(int arraySize, int hashSize)
{
    lua_createtable(L, arraySize, hashSize);
}

bool LuaValueStack::isNil(int index) const
{
    return lua_isnil(L, index);
}

bool LuaValueStack::isBoolean(int index) const
{
    return lua_isboolean(L, index);
}

bool LuaValueStack::isNumber(int index) const
{
    // Tests the actual type: the string "12" is no number here, though toNumber would convert it.
    // isString is just as strict about numbers.
    return lua_type(L, index) == LUA_TNUMBER;
}

bool LuaValueStack::isString(int index) const
{
    return lua_type(L, index) == LUA_TSTRING;
}

bool LuaValueStack::isTable(int index) const
{
    return lua_istable(L, index);
}

bool LuaValueStack::isFunction(int index) const
{
    return lua_isfunction(L, index);
}

bool LuaValueStack::isUserdata(int index) const
{
    return lua_isuserdata(L, index);
}

bool LuaValueStack::rawEqual(int index1, int index2) const
{
    return lua_rawequal(L, index1, index2) != 0;
}

LuaValueStack::NativeEntry LuaValueStack::toNativeEntry(int index) const
{
    return lua_tocfunction(L, index);
}

bool LuaValueStack::toBoolean(int index) const
{
    return lua_toboolean(L, index) != 0;
}

double LuaValueStack::toNumber(int index) const
{
    return lua_tonumber(L, index);
}

int64_t LuaValueStack::toInteger(int index) const
{
    return lua_tointeger(L, index);
}

bool LuaValueStack::isValidIndex(int index) const
{
    const int top = lua_gettop(L);
    // With 3 values, 1 to 3 and -3 to -1 are valid, while 0, 4 and -4 are not; pseudo-indexes
    // pass. lua_type must not be given a negative index below the bottom, as it would read outside
    // the stack.
    return index > 0 ? index <= top : (index < 0 && -index <= top) || index <= LUA_REGISTRYINDEX;
}

std::string LuaValueStack::toString(int index) const
{
    if (!isValidIndex(index))
        return {};
    size_t length = 0;
    if (lua_type(L, index) == LUA_TSTRING) {
        const char* text = lua_tolstring(L, index, &length);
        return {text, length};
    }
    if (lua_type(L, index) != LUA_TNUMBER)
        return {};
    // A number is converted on a copy: in place it would turn into a string,
    // which would break a table walk that reads the key.
    lua_pushvalue(L, index);
    // The characters belong to the copy on the stack, so they are taken into `result` before the
    // pop.
    const char* text = lua_tolstring(L, -1, &length);
    std::string result(text, length);
    lua_pop(L, 1);
    return result;
}

std::string LuaValueStack::typeName(int index) const
{
    return lua_typename(L, isValidIndex(index) ? lua_type(L, index) : LUA_TNONE);
}

std::string LuaValueStack::popString()
{
    // Popping from an empty stack would move the top below its base.
    if (stackSize() == 0)
        return {};
    std::string text = toString();
    pop();
    return text;
}

bool LuaValueStack::popBoolean()
{
    if (stackSize() == 0)
        return false;
    const bool value = toBoolean();
    pop();
    return value;
}

void LuaValueStack::getGlobal(std::string_view name)
{
    pushString(name);
    lua_gettable(L, LUA_GLOBALSINDEX);
}

void LuaValueStack::setGlobal(std::string_view name)
{
    pushString(name);
    // The key has to lie under the value for lua_settable: value, name becomes name, value, and
    // the call pops both.
    insert(-2);
    lua_settable(L, LUA_GLOBALSINDEX);
}

void LuaValueStack::getField(std::string_view key, int index)
{
    const int table = absoluteIndex(index);
    pushString(key);
    lua_gettable(L, table);
}

void LuaValueStack::setField(std::string_view key, int index)
{
    // Resolved before the key is pushed. With the table at 4 and the value at 5, -2 means 4 now,
    // but would mean the value once the key is at 6.
    const int table = absoluteIndex(index);
    pushString(key);
    insert(-2);
    lua_settable(L, table);
}

void LuaValueStack::rawGeti(int n, int index)
{
    lua_rawgeti(L, index, n);
}

void LuaValueStack::rawSeti(int n, int index)
{
    lua_rawseti(L, index, n);
}

void LuaValueStack::rawSet(int index)
{
    lua_rawset(L, index);
}

bool LuaValueStack::next(int index)
{
    // To go on with the walk, the caller pops the value and leaves the key on top; at the end the
    // key is gone too.
    return lua_next(L, index) != 0;
}

void LuaValueStack::setMetatable(int index)
{
    // A nil on top instead of a table removes the metatable.
    lua_setmetatable(L, index);
}
