// UIVerticalLayout: children top to bottom.

#include <framework/ui/luabindings.h>

#include "uiboxlayout.h"
#include <framework/ui/widget/uiwidget.h>

#include <framework/lua/luabinder.h>

void registerUIVerticalLayoutBindings()
{
    g_lua.registerClass<UIVerticalLayout, UIBoxLayout>();
    // The layout is made for the widget, not installed in it.
    g_lua.bindClassStaticFunction<UIVerticalLayout>("create", [](const UIWidgetPtr& parent) { return UIVerticalLayout::create(parent); });
    g_lua.bindClassMemberFunction<UIVerticalLayout>("setAlignBottom", &UIVerticalLayout::setAlignBottom);
    g_lua.bindClassMemberFunction<UIVerticalLayout>("isAlignBottom", &UIVerticalLayout::isAlignBottom);
}
