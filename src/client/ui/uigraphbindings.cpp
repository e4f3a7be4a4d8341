// UIGraph: rolling line graphs with labels, a title and hover boxes.

#include "luabindings.h"
#include "uigraph.h"

#include <framework/lua/luabinder.h>
#include <framework/lua/luageometrycasts.h>
#include <framework/ui/nativewidgetcreates.h>

// Makes the rolling graph widget usable from Lua. It registers the class on top of UIWidget, tells
// the native widget creator how to build one, then binds each method under its C++ name. Scripts
// create graphs and feed them values through these names, so a renamed string breaks the scripts
// that call it.
void registerUIGraphBindings()
{
    g_lua.registerClass<UIGraph, UIWidget>();
    // The factory returns a shared_ptr because a widget can be held from several places at once,
    // such as C++ code and Lua.
    NativeWidgetCreates::bind<UIGraph>([] { return std::make_shared<UIGraph>(); });
    g_lua.bindClassMemberFunction<UIGraph>("clear", &UIGraph::clear);
    g_lua.bindClassMemberFunction<UIGraph>("createGraph", &UIGraph::createGraph);
    g_lua.bindClassMemberFunction<UIGraph>("getGraphsCount", &UIGraph::getGraphsCount);
    g_lua.bindClassMemberFunction<UIGraph>("addValue", &UIGraph::addValue);
    g_lua.bindClassMemberFunction<UIGraph>("setCapacity", &UIGraph::setCapacity);
    g_lua.bindClassMemberFunction<UIGraph>("setTitle", &UIGraph::setTitle);
    g_lua.bindClassMemberFunction<UIGraph>("setShowLabels", &UIGraph::setShowLabels);
    g_lua.bindClassMemberFunction<UIGraph>("setShowInfo", &UIGraph::setShowInfo);
    g_lua.bindClassMemberFunction<UIGraph>("setLineWidth", &UIGraph::setLineWidth);
    g_lua.bindClassMemberFunction<UIGraph>("setLineColor", &UIGraph::setLineColor);
    g_lua.bindClassMemberFunction<UIGraph>("setInfoText", &UIGraph::setInfoText);
    g_lua.bindClassMemberFunction<UIGraph>("setInfoLineColor", &UIGraph::setInfoLineColor);
    g_lua.bindClassMemberFunction<UIGraph>("setTextBackground", &UIGraph::setTextBackground);
    g_lua.bindClassMemberFunction<UIGraph>("setGraphVisible", &UIGraph::setGraphVisible);
}
