// UIAnchorLayout: children tied by their edges.

#include <framework/ui/luabindings.h>

#include "uianchorlayout.h"
#include <framework/ui/widget/uiwidget.h>

#include <framework/lua/luabinder.h>

void registerUIAnchorLayoutBindings()
{
    g_lua.registerClass<UIAnchorLayout, UILayout>();
    g_lua.bindClassStaticFunction<UIAnchorLayout>("create", [](const UIWidgetPtr& parent) { return UIAnchorLayout::create(parent); });
    g_lua.bindClassMemberFunction<UIAnchorLayout>("removeAnchors", &UIAnchorLayout::removeAnchors);
    // Scripts name the target as C++ callers do: "parent", "next", "prev" or a sibling's id. Both
    // centerIn and fill go through addAnchor, so they replace the target of an edge that is
    // anchored already.
    g_lua.bindClassMemberFunction<UIAnchorLayout>("centerIn", &UIAnchorLayout::centerIn);
    g_lua.bindClassMemberFunction<UIAnchorLayout>("fill", &UIAnchorLayout::fill);
}
