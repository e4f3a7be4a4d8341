// UIMapAnchorLayout: a minimap's anchor layout, with no functions of its own.

#include "luabindings.h"
#include "uimapanchorlayout.h"

#include <framework/lua/luabinder.h>

void registerUIMapAnchorLayoutBindings()
{
    g_lua.registerClass<UIMapAnchorLayout, UIAnchorLayout>();
}
