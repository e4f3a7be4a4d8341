// Lua tables read back into markup nodes, the tables built from the input:
// each command makes a table or sets one entry of one, with keys and values
// of every kind and tables that hold each other (cycles included).

#include <framework/core/logger.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/luazbmlcasts.h>
#include <framework/resources/zbmlnode.h>

#include <fuzzer/FuzzedDataProvider.h>
#include <luajit-2.1/lua.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Eight tables make every shape the cast meets: sharing, cycles, chains past
// its depth limit. More only multiply the paths through shared tables, each
// expanded into its own nodes, and slow the runs to a few dozen a second.
constexpr int kMaxTables = 8;

// Pushes a key or a value of the kind the input picks; tables come from the
// pool at `pool`.
void pushValue(lua_State* L, FuzzedDataProvider& input, int pool, int tables)
{
    switch (input.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: lua_pushstring(L, input.ConsumeRandomLengthString(16).c_str()); break;
    case 1: lua_pushinteger(L, input.ConsumeIntegral<int32_t>()); break;
    case 2: lua_pushnumber(L, input.ConsumeFloatingPoint<double>()); break;
    case 3: lua_pushboolean(L, input.ConsumeBool()); break;
    case 4: lua_rawgeti(L, pool, 1 + input.ConsumeIntegralInRange<int>(0, tables - 1)); break;
    default: lua_pushinteger(L, input.ConsumeIntegralInRange<int>(1, 4)); break;
    }
}

// A chain of tables, each the only entry of the one before it.
void pushChain(lua_State* L, int depth)
{
    lua_newtable(L);
    for (int level = 1; level < depth; ++level) {
        lua_newtable(L);
        lua_insert(L, -2);
        lua_setfield(L, -2, "c");
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_logger.setLevel(Fw::LogFatal);
    g_lua.init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lua_State* L = g_lua.getState();
    const int base = lua_gettop(L);
    FuzzedDataProvider input(data, size);

    lua_newtable(L);
    const int pool = lua_gettop(L);
    lua_newtable(L);
    lua_rawseti(L, pool, 1);
    int tables = 1;
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            if (tables < kMaxTables) {
                lua_newtable(L);
                lua_rawseti(L, pool, ++tables);
            }
            break;
        case 1:
            if (tables < kMaxTables) {
                pushChain(L, input.ConsumeIntegralInRange<int>(1, 300));
                lua_rawseti(L, pool, ++tables);
            }
            break;
        default: {
            lua_rawgeti(L, pool, 1 + input.ConsumeIntegralInRange<int>(0, tables - 1));
            pushValue(L, input, pool, tables);
            pushValue(L, input, pool, tables);
            // A nil or NaN key is no key.
            if (lua_isnil(L, -2) || (lua_isnumber(L, -2) && lua_tonumber(L, -2) != lua_tonumber(L, -2)))
                lua_pop(L, 3);
            else {
                lua_rawset(L, -3);
                lua_pop(L, 1);
            }
            break;
        }
        }
    }

    lua_rawgeti(L, pool, 1);
    ZBMLNodePtr node;
    if (luavalue_cast(-1, node)) {
        (void)node->emit();
        luavalue_push(node);
    }
    lua_settop(L, base);
    return 0;
}
