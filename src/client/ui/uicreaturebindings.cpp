// UICreature: a widget showing one creature or outfit.

#include "luabindings.h"
#include "uicreature.h"

#include <client/assets/outfitlightcasts.h>
#include <client/things/creature.h>
#include <client/things/luatypenames.h>
#include <framework/lua/luabinder.h>
#include <framework/ui/nativewidgetcreates.h>

// Makes the creature widget known to Lua as a class derived from UIWidget, with a creator and a
// set of methods. The bindings point straight at the C++ members, so a script call has their full
// effect: setOutfit, for one, may create the creature and run further scripts before it returns.
void registerUICreatureBindings()
{
    g_lua.registerClass<UICreature, UIWidget>();
    // Created through a shared pointer because setCreature and setOutfit enlist the widget for
    // syncing with a shared pointer to itself.
    NativeWidgetCreates::bind<UICreature>([] { return std::make_shared<UICreature>(); });
    g_lua.bindClassMemberFunction<UICreature>("setCreature", &UICreature::setCreature);
    g_lua.bindClassMemberFunction<UICreature>("setOutfit", &UICreature::setOutfit);
    g_lua.bindClassMemberFunction<UICreature>("setCreatureSize", &UICreature::setCreatureSize);
    g_lua.bindClassMemberFunction<UICreature>("getCreature", &UICreature::getCreature);
    g_lua.bindClassMemberFunction<UICreature>("getCreatureSize", &UICreature::getCreatureSize);
    g_lua.bindClassMemberFunction<UICreature>("getDirection", &UICreature::getDirection);
    g_lua.bindClassMemberFunction<UICreature>("setDirection", &UICreature::setDirection);
    g_lua.bindClassMemberFunction<UICreature>("setCenter", &UICreature::setCenter);
    g_lua.bindClassMemberFunction<UICreature>("isCentered", &UICreature::isCentered);
    g_lua.bindClassMemberFunction<UICreature>("setAnimate", &UICreature::setAnimate);
    g_lua.bindClassMemberFunction<UICreature>("setIdleAnimate", &UICreature::setIdleAnimate);
    g_lua.bindClassMemberFunction<UICreature>("setStaticWalking", &UICreature::setStaticWalking);
    g_lua.bindClassMemberFunction<UICreature>("isAnimating", &UICreature::isAnimating);
}
