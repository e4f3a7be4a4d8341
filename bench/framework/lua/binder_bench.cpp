// The binder against hand-written Lua C functions that do the same work, in
// the same run: a free function of two integers, a member call on an object
// whose self is checked, and the push of an object. Each pair differs only
// in how the function was made; compare the times of the two rows of a pair.

#include <framework/lua/luabinder.h>
#include <framework/lua/luaobject.h>
#include <framework/lua/typenames.h>

#include <benchmark/benchmark.h>

#include <luajit-2.1/lua.hpp>

#include <new>
#include <string>

ZB_CLASS_TYPE_NAME(BenchShape);

class BenchShape : public LuaObject
{
public:
    int value() const { return m_value; }

private:
    int m_value = 7;
};

namespace {

constexpr int kCallsPerIteration = 1000;
constexpr const char* kHandMetatable = "BenchShape_hand";

[[gnu::noinline]] int multiply(int a, int b)
{
    return a * b;
}

// The hand-written forms.
int handMultiply(lua_State* L)
{
    const int a = static_cast<int>(luaL_checkinteger(L, 1));
    const int b = static_cast<int>(luaL_checkinteger(L, 2));
    lua_pushinteger(L, multiply(a, b));
    return 1;
}

int handValue(lua_State* L)
{
    auto* held = static_cast<std::shared_ptr<LuaObject>*>(luaL_checkudata(L, 1, kHandMetatable));
    auto* shape = static_cast<BenchShape*>(held->get());
    if (!shape)
        return luaL_argerror(L, 1, "empty object");
    lua_pushinteger(L, shape->value());
    return 1;
}

int handCollect(lua_State* L)
{
    static_cast<std::shared_ptr<LuaObject>*>(luaL_checkudata(L, 1, kHandMetatable))->reset();
    return 0;
}

int g_handMetatableRef = LUA_NOREF;

void handPushObject(lua_State* L, const std::shared_ptr<BenchShape>& shape)
{
    new (lua_newuserdata(L, sizeof(std::shared_ptr<LuaObject>))) std::shared_ptr<LuaObject>(shape);
    lua_rawgeti(L, LUA_REGISTRYINDEX, g_handMetatableRef);
    lua_setmetatable(L, -2);
}

// One state with both forms of each function, and one object of each kind.
class BenchState
{
public:
    enum class Engine { Interpreter, Compiler };

    explicit BenchState(Engine engine = Engine::Interpreter)
    {
        g_lua.init();
        lua_State* L = g_lua.getState();
        // The compiler stitches traces around C functions by heuristics that
        // vary from run to run; the interpreter calls them the same way
        // every time, which is what most rows compare.
        if (engine == Engine::Interpreter)
            luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
        g_lua.registerClass<BenchShape>();
        g_lua.bindClassMemberFunction<BenchShape>("value", &BenchShape::value);
        // The registrations bind their global functions as lambdas; a plain
        // function pointer is held by the Lua function instead.
        g_lua.bindGlobalFunction("boundMultiply", [](int a, int b) { return multiply(a, b); });
        g_lua.bindGlobalFunction("boundMultiplyPointer", &multiply);
        g_lua.bindGlobalFunction<&multiply>("boundMultiplyConstant");
        lua_register(L, "handMultiply", handMultiply);

        luaL_newmetatable(L, kHandMetatable);
        lua_pushcfunction(L, handCollect);
        lua_setfield(L, -2, "__gc");
        lua_newtable(L);
        lua_pushcfunction(L, handValue);
        lua_setfield(L, -2, "value");
        lua_setfield(L, -2, "__index");
        lua_pushvalue(L, -1);
        g_handMetatableRef = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_pop(L, 1);

        const auto shape = std::make_shared<BenchShape>();
        g_lua.pushObject(shape);
        g_lua.setGlobal("boundShape");
        handPushObject(L, shape);
        g_lua.setGlobal("handShape");
    }
    ~BenchState() { g_lua.terminate(); }

    // Compiles a loop of `body` run kCallsPerIteration times.
    static void loadLoop(const std::string& prologue, const std::string& body)
    {
        g_lua.loadBuffer(
            prologue + "\nreturn function() for i = 1, " + std::to_string(kCallsPerIteration) + " do " + body + " end end", "=bench");
        g_lua.call(0, 1);
    }

    static void runLoop(benchmark::State& state)
    {
        for (auto _ : state) {
            g_lua.pushValue(-1);
            g_lua.call(0, 0);
        }
        state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
        g_lua.pop();
    }
};

// A Lua loop that calls through the binder or through the hand-written
// functions, kCallsPerIteration times.
void BM_LuaLoop(benchmark::State& state, const char* prologue, const char* body)
{
    BenchState lua;
    BenchState::loadLoop(prologue, body);
    BenchState::runLoop(state);
}
BENCHMARK_CAPTURE(BM_LuaLoop, FreeFunction_Bound, "local f = boundMultiply", "f(i, 3)");
BENCHMARK_CAPTURE(BM_LuaLoop, FreeFunction_BoundPointer, "local f = boundMultiplyPointer", "f(i, 3)");
// The pointer named at compile time.
BENCHMARK_CAPTURE(BM_LuaLoop, FreeFunction_BoundConstant, "local f = boundMultiplyConstant", "f(i, 3)");
BENCHMARK_CAPTURE(BM_LuaLoop, FreeFunction_Hand, "local f = handMultiply", "f(i, 3)");
// The function is looked up once: these time the call alone.
BENCHMARK_CAPTURE(BM_LuaLoop, MemberCall_Bound, "local o = boundShape local f = o.value", "f(o)");
BENCHMARK_CAPTURE(BM_LuaLoop, MemberCall_Hand, "local o = handShape local f = o.value", "f(o)");
// The whole of `o:value()`: the lookup through the object's metatable too.
BENCHMARK_CAPTURE(BM_LuaLoop, MethodCall_Bound, "local o = boundShape", "o:value()");
BENCHMARK_CAPTURE(BM_LuaLoop, MethodCall_Hand, "local o = handShape", "o:value()");

// The same with the trace compiler on, as the client runs scripts: the
// method lookup of a bound class is Lua, which the compiler takes in.
void BM_CompiledLuaLoop(benchmark::State& state, const char* prologue, const char* body)
{
    BenchState lua(BenchState::Engine::Compiler);
    BenchState::loadLoop(prologue, body);
    BenchState::runLoop(state);
}
BENCHMARK_CAPTURE(BM_CompiledLuaLoop, MethodCall_Bound, "local o = boundShape", "o:value()");
BENCHMARK_CAPTURE(BM_CompiledLuaLoop, MethodCall_Hand, "local o = handShape", "o:value()");

// Pushes and drops; the collection of the userdata is part of the cost.
void BM_ObjectPush_Bound(benchmark::State& state)
{
    BenchState lua;
    const auto shape = std::make_shared<BenchShape>();
    for (auto _ : state) {
        for (int i = 0; i < kCallsPerIteration; ++i) {
            g_lua.pushObject(shape);
            g_lua.pop();
        }
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}
BENCHMARK(BM_ObjectPush_Bound);

void BM_ObjectPush_Hand(benchmark::State& state)
{
    BenchState lua;
    lua_State* L = g_lua.getState();
    const auto shape = std::make_shared<BenchShape>();
    for (auto _ : state) {
        for (int i = 0; i < kCallsPerIteration; ++i) {
            handPushObject(L, shape);
            lua_pop(L, 1);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}
BENCHMARK(BM_ObjectPush_Hand);

}
