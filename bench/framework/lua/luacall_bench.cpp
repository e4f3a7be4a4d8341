// Native-to-Lua calls per second: one function, and a table of handlers that
// all decline, the two shapes in which events reach scripts.

#include <framework/lua/luainterface.h>

#include <benchmark/benchmark.h>

namespace {

// Times calls from C++ into Lua, and the taking of a weak reference, on the global g_lua. Each
// benchmark holds a LuaState whose constructor starts the interpreter and runs a chunk that
// defines `handler` and `handlers`, so both globals exist before the timed loop looks them up by
// name. The destructor shuts the interpreter down again.
class LuaState
{
public:
    LuaState()
    {
        g_lua.init();
        g_lua.loadBuffer("counter = 0\n"
                         "function handler(a, b) counter = counter + 1 end\n"
                         "handlers = {handler, handler, handler, handler}",
            "=bench");
        g_lua.call(0, 0);
    }
    ~LuaState() { g_lua.terminate(); }
};

void BM_ProtectedCallOfAFunction(benchmark::State& state)
{
    LuaState lua;
    for (auto _ : state) {
        g_lua.getGlobal("handler");
        g_lua.pushInteger(1);
        g_lua.pushInteger(2);
        benchmark::DoNotOptimize(g_lua.protectedCall(2, 0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProtectedCallOfAFunction);

// `handlers` holds the same function four times. It returns nothing, so no entry claims the event;
// the one result asked for is popped on each pass.
void BM_ProtectedCallOfFourHandlers(benchmark::State& state)
{
    LuaState lua;
    for (auto _ : state) {
        g_lua.getGlobal("handlers");
        g_lua.pushInteger(1);
        g_lua.pushInteger(2);
        benchmark::DoNotOptimize(g_lua.protectedCall(2, 1));
        g_lua.pop();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProtectedCallOfFourHandlers);

void BM_WeakRef(benchmark::State& state)
{
    LuaState lua;
    for (auto _ : state) {
        g_lua.getGlobal("handler");
        benchmark::DoNotOptimize(g_lua.weakRef());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WeakRef);

}
