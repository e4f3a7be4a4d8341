// Missile: the projectiles that fly between squares.

#include "luabindings.h"
#include "missile.h"

#include <framework/lua/luabinder.h>
#include <framework/lua/luageometrycasts.h>

void registerMissileBindings()
{
    g_lua.registerClass<Missile, Thing>();
    // The missile must be owned by a shared pointer, because setPath takes a shared reference to
    // it when both squares are the same.
    g_lua.bindClassStaticFunction<Missile>("create", [] { return std::make_shared<Missile>(); });
    g_lua.bindClassMemberFunction<Missile>("setId", &Missile::setId);
    g_lua.bindClassMemberFunction<Missile>("setPath", &Missile::setPath);
}
