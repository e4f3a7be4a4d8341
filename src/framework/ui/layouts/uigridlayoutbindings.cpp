// UIGridLayout: children in cells of one size.

#include <framework/ui/luabindings.h>

#include "uigridlayout.h"
#include <framework/ui/widget/uiwidget.h>

#include <framework/lua/luabinder.h>
#include <framework/lua/luageometrycasts.h>

// Publishes the grid layout to scripts as a class derived from UILayout, so that methods bound on
// the base, such as update() and disableUpdates(), need no second binding here. The base has to be
// registered before this runs, and luabindings.h lists the calls in that order.
void registerUIGridLayoutBindings()
{
    g_lua.registerClass<UIGridLayout, UILayout>();
    // The layout is made for the given widget but not put in it; the script still has to set it
    // there, as applyLayout() in the style code does with setLayout().
    g_lua.bindClassStaticFunction<UIGridLayout>("create", [](const UIWidgetPtr& parent) { return UIGridLayout::create(parent); });
    g_lua.bindClassMemberFunction<UIGridLayout>("setCellSize", &UIGridLayout::setCellSize);
    g_lua.bindClassMemberFunction<UIGridLayout>("setCellWidth", &UIGridLayout::setCellWidth);
    g_lua.bindClassMemberFunction<UIGridLayout>("setCellHeight", &UIGridLayout::setCellHeight);
    g_lua.bindClassMemberFunction<UIGridLayout>("setCellSpacing", &UIGridLayout::setCellSpacing);
    g_lua.bindClassMemberFunction<UIGridLayout>("setFlow", &UIGridLayout::setFlow);
    g_lua.bindClassMemberFunction<UIGridLayout>("setNumColumns", &UIGridLayout::setNumColumns);
    g_lua.bindClassMemberFunction<UIGridLayout>("setNumLines", &UIGridLayout::setNumLines);
    g_lua.bindClassMemberFunction<UIGridLayout>("getNumColumns", &UIGridLayout::getNumColumns);
    g_lua.bindClassMemberFunction<UIGridLayout>("getNumLines", &UIGridLayout::getNumLines);
    g_lua.bindClassMemberFunction<UIGridLayout>("getCellSize", &UIGridLayout::getCellSize);
    g_lua.bindClassMemberFunction<UIGridLayout>("getCellSpacing", &UIGridLayout::getCellSpacing);
    // Registered again in this class's own table, as scripts have it.
    g_lua.bindClassMemberFunction<UIGridLayout>("isUIGridLayout", &UIGridLayout::isUIGridLayout);
}
