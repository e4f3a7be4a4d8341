// UIBoxLayout: what rows and columns share; scripts make its two kinds.

#include <framework/ui/luabindings.h>

#include "uiboxlayout.h"

#include <framework/lua/luabinder.h>

void registerUIBoxLayoutBindings()
{
    g_lua.registerClass<UIBoxLayout, UILayout>();
    g_lua.bindClassMemberFunction<UIBoxLayout>("setSpacing", &UIBoxLayout::setSpacing);
    g_lua.bindClassMemberFunction<UIBoxLayout>("setFitChildren", &UIBoxLayout::setFitChildren);
}
