// 2,000 widgets made from a style three levels deep with 15 properties,
// beside the same widgets made with create and their setters.

#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <framework/luaapi/frameworkluaapi.h>
#include <framework/resources/zbmlnode.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/widget/uiwidget.h>

#include <benchmark/benchmark.h>

#include <mutex>

namespace {

constexpr int kWidgets = 2000;

// The Lua state anew when a benchmark run before ended it.
void initOnce()
{
    static std::once_flag ready;
    std::call_once(ready, [] { g_dispatcher.init(); });
    if (!g_lua.getState()) {
        g_lua.init();
        registerFrameworkLuaApi();
    }
}

// Anew for each run: a benchmark run before may have ended the interface
// (g_ui.terminate), which forgets the root and the styles.
void declareStyles()
{
    if (!g_ui.getRootWidget())
        g_ui.createRoot();
    const auto declare = [](const char* tag, std::initializer_list<std::pair<const char*, const char*>> properties) {
        const ZBMLNodePtr node = ZBMLNode::create(tag);
        for (const auto& [name, value] : properties) {
            const ZBMLNodePtr property = ZBMLNode::create(name, true);
            property->setValue(value);
            node->addChild(property);
        }
        g_ui.importStyleFromZBML(node);
    };
    declare("Base < UIWidget", {{"color", "#ff0000"}, {"size", "40 20"}, {"opacity", "0.9"}, {"focusable", "false"}, {"phantom", "false"}});
    declare("Panel < Base", {{"background-color", "#202020"}, {"border", "1 white"}, {"padding", "2 3"}, {"margin", "1 2 3"},
                                {"icon-align", "center"}});
    declare("Button < Panel", {{"min-width", "20"}, {"text-draw-order", "2"}, {"clipping", "true"}, {"display", "block"},
                                  {"background-offset", "1 1"}});
}

void BM_WidgetsFromStyles(benchmark::State& state)
{
    initOnce();
    declareStyles();
    const UIWidgetPtr parent = UIWidget::create();
    const ZBMLNodePtr node = ZBMLNode::create("Button");
    for (auto _ : state) {
        for (int i = 0; i < kWidgets; ++i)
            benchmark::DoNotOptimize(g_ui.createWidgetFromZBML(node, parent));
        state.PauseTiming();
        parent->destroyChildren();
        g_dispatcher.poll();
        state.ResumeTiming();
    }
    parent->destroy();
    // A class whose create scripts replaced makes the widgets through Lua,
    // whose userdata hold them until a collection.
    g_lua.collectGarbage();
}
BENCHMARK(BM_WidgetsFromStyles)->Unit(benchmark::kMillisecond);

void BM_WidgetsFromSetters(benchmark::State& state)
{
    initOnce();
    const UIWidgetPtr parent = UIWidget::create();
    for (auto _ : state) {
        for (int i = 0; i < kWidgets; ++i) {
            const UIWidgetPtr widget = UIWidget::create();
            parent->addChild(widget);
            widget->setColor(Color(255, 0, 0));
            widget->setSize(Size(40, 20));
            widget->setOpacity(0.9f);
            widget->setFocusable(false);
            widget->setPhantom(false);
            widget->setBackgroundColor(Color(32, 32, 32));
            widget->setBorderWidth(1);
            widget->setBorderColor(Color::white);
            widget->setPadding(2, 3, 2, 3);
            widget->setMarginTop(1);
            widget->setMarginRight(2);
            widget->setMarginBottom(3);
            widget->setMarginLeft(2);
            widget->setIconAlign(Fw::AlignCenter);
            widget->setMinWidth(20);
            widget->setTextDrawOrder(2);
            widget->setClipping(true);
            widget->setDisplay(DisplayBlock);
            widget->setBackgroundOffset(Point(1, 1));
        }
        state.PauseTiming();
        parent->destroyChildren();
        g_dispatcher.poll();
        state.ResumeTiming();
    }
    parent->destroy();
}
BENCHMARK(BM_WidgetsFromSetters)->Unit(benchmark::kMillisecond);

} // namespace
