// The conversions that widgets and the game run most: a rectangle and a
// colour there and back (widget geometry and styles), a style node pushed to
// a widget callback, and a script table read back as a node.

#include <framework/core/color.h>
#include <framework/core/rect.h>
#include <framework/lua/luageometrycasts.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/luazbmlcasts.h>
#include <framework/resources/zbmlnode.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times luavalue_push and luavalue_cast for rectangles, colours and style nodes, through the stack
// of the global g_lua. Each benchmark starts the interpreter with a LuaState, builds its input
// before the timed loop and repeats the conversion kConversionsPerIteration times per pass. The
// items processed are scaled by the same number, so the reported rate is per conversion, not per
// pass.
constexpr int kConversionsPerIteration = 1000;

// Ties the interpreter's life to a benchmark's scope. Since g_lua is global, two of these must not
// overlap.
class LuaState
{
public:
    LuaState() { g_lua.init(); }
    ~LuaState() { g_lua.terminate(); }
};

// A style as a widget receives it: a dozen values of every kind and a
// nested state block.
ZBMLNodePtr makeStyle()
{
    // The root ends with thirteen children: twelve values, given as text even where they look like
    // numbers, and `$hover`, which has a child of its own.
    ZBMLNodePtr style = ZBMLNode::create("Button", true);
    const char* values[][2] = {{"width", "120"}, {"height", "24"}, {"color", "#dfdfdf"}, {"font", "verdana-11px"}, {"text-offset", "0 1"},
        {"opacity", "0.85"}, {"focusable", "true"}, {"phantom", "false"}, {"margin-left", "-4"}, {"image-source", "button"},
        {"image-clip", "0 0 22 23"}, {"padding", "3"}};
    for (const auto& [tag, value] : values) {
        ZBMLNodePtr child = ZBMLNode::create(tag, true);
        child->setValue(value);
        style->addChild(child);
    }
    ZBMLNodePtr hover = ZBMLNode::create("$hover", true);
    ZBMLNodePtr hoverColor = ZBMLNode::create("color", true);
    hoverColor->setValue("#ffffff");
    hover->addChild(hoverColor);
    style->addChild(hover);
    return style;
}

void BM_RectThereAndBack(benchmark::State& state)
{
    LuaState lua;
    const Rect rect(10, 20, 300, 200);
    for (auto _ : state) {
        for (int i = 0; i < kConversionsPerIteration; ++i) {
            luavalue_push(rect);
            Rect back;
            // The cast reads the value on top without taking it off; the pop does that, so the
            // stack is level again before the next round.
            benchmark::DoNotOptimize(luavalue_cast(-1, back));
            g_lua.pop();
        }
    }
    state.SetItemsProcessed(state.iterations() * kConversionsPerIteration);
}
BENCHMARK(BM_RectThereAndBack);

void BM_ColorThereAndBack(benchmark::State& state)
{
    LuaState lua;
    const Color color(223, 223, 223, 255);
    for (auto _ : state) {
        for (int i = 0; i < kConversionsPerIteration; ++i) {
            luavalue_push(color);
            Color back;
            benchmark::DoNotOptimize(luavalue_cast(-1, back));
            g_lua.pop();
        }
    }
    state.SetItemsProcessed(state.iterations() * kConversionsPerIteration);
}
BENCHMARK(BM_ColorThereAndBack);

void BM_PushStyleNode(benchmark::State& state)
{
    LuaState lua;
    const ZBMLNodePtr style = makeStyle();
    for (auto _ : state) {
        for (int i = 0; i < kConversionsPerIteration; ++i) {
            luavalue_push(style);
            g_lua.pop();
        }
    }
    state.SetItemsProcessed(state.iterations() * kConversionsPerIteration);
}
BENCHMARK(BM_PushStyleNode);

void BM_ReadNodeFromTable(benchmark::State& state)
{
    LuaState lua;
    // Pushed once and left at index -1 for the whole run, so that the loop times the reading
    // alone; the pop comes after the loop.
    luavalue_push(makeStyle());
    for (auto _ : state) {
        for (int i = 0; i < kConversionsPerIteration; ++i) {
            // Declared inside the loop, so each cast starts from an empty pointer and the release
            // of the node it built is timed too.
            ZBMLNodePtr node;
            benchmark::DoNotOptimize(luavalue_cast(-1, node));
        }
    }
    g_lua.pop();
    state.SetItemsProcessed(state.iterations() * kConversionsPerIteration);
}
BENCHMARK(BM_ReadNodeFromTable);

}
