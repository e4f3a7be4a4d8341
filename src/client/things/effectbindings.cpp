// Effect: the short animations of the map squares.

#include "effect.h"
#include "luabindings.h"

#include <framework/lua/luabinder.h>

// The class is registered, with Thing as its base, before its functions are bound. create returns
// an effect on which setId must still choose the type.
void registerEffectBindings()
{
    g_lua.registerClass<Effect, Thing>();
    g_lua.bindClassStaticFunction<Effect>("create", [] { return std::make_shared<Effect>(); });
    g_lua.bindClassMemberFunction<Effect>("setId", &Effect::setId);
    g_lua.bindClassMemberFunction<Effect>("setPermanent", &Effect::setPermanent);
    g_lua.bindClassMemberFunction<Effect>("isPermanent", &Effect::isPermanent);
}
