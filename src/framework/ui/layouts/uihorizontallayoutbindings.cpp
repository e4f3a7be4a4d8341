// UIHorizontalLayout: children left to right.

#include <framework/ui/luabindings.h>

#include "uiboxlayout.h"
#include <framework/ui/widget/uiwidget.h>

#include <framework/lua/luabinder.h>

// Publishes the left-to-right box layout to scripts on top of UIBoxLayout, which has to be
// registered first; a layout from create still has to be set on its widget.
void registerUIHorizontalLayoutBindings()
{
    g_lua.registerClass<UIHorizontalLayout, UIBoxLayout>();
    g_lua.bindClassStaticFunction<UIHorizontalLayout>("create", [](const UIWidgetPtr& parent) { return UIHorizontalLayout::create(parent); });
    g_lua.bindClassMemberFunction<UIHorizontalLayout>("setAlignRight", &UIHorizontalLayout::setAlignRight);
}
