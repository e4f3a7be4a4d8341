// UIMissile: a widget showing one missile in one of eight directions.

#include "luabindings.h"
#include "uimissile.h"

#include <client/things/luatypenames.h>
#include <client/things/missile.h>
#include <framework/lua/luabinder.h>
#include <framework/ui/nativewidgetcreates.h>

// Makes the missile widget usable from Lua. The class is registered first, with UIWidget as its
// script-side base, then gets the factory that creates it natively, and last its methods are bound
// one by one. The quoted names are what scripts call: changing one breaks those scripts while the
// C++ still compiles.
void registerUIMissileBindings()
{
    g_lua.registerClass<UIMissile, UIWidget>();
    // Each call builds a new widget under shared ownership, so no two creations share state.
    NativeWidgetCreates::bind<UIMissile>([] { return std::make_shared<UIMissile>(); });
    g_lua.bindClassMemberFunction<UIMissile>("setMissileId", &UIMissile::setMissileId);
    g_lua.bindClassMemberFunction<UIMissile>("setMissileVisible", &UIMissile::setMissileVisible);
    g_lua.bindClassMemberFunction<UIMissile>("setMissile", &UIMissile::setMissile);
    g_lua.bindClassMemberFunction<UIMissile>("setVirtual", &UIMissile::setVirtual);
    g_lua.bindClassMemberFunction<UIMissile>("clearMissile", &UIMissile::clearMissile);
    g_lua.bindClassMemberFunction<UIMissile>("getMissileId", &UIMissile::getMissileId);
    g_lua.bindClassMemberFunction<UIMissile>("getMissile", &UIMissile::getMissile);
    g_lua.bindClassMemberFunction<UIMissile>("isVirtual", &UIMissile::isVirtual);
    g_lua.bindClassMemberFunction<UIMissile>("isMissileVisible", &UIMissile::isMissileVisible);
    g_lua.bindClassMemberFunction<UIMissile>("setDirection", &UIMissile::setDirection);
    g_lua.bindClassMemberFunction<UIMissile>("getDirection", &UIMissile::getDirection);
}
