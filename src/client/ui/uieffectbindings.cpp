// UIEffect: a widget showing one magic effect.

#include "luabindings.h"
#include "uieffect.h"

#include <client/things/effect.h>
#include <framework/lua/luabinder.h>
#include <framework/ui/nativewidgetcreates.h>

// Makes the effect widget known to Lua, with a creator and methods bound straight to the C++
// members. Scripts either name an effect type by id, which is set on the shown effect or a new
// one, or hand over an effect themselves.
void registerUIEffectBindings()
{
    g_lua.registerClass<UIEffect, UIWidget>();
    NativeWidgetCreates::bind<UIEffect>([] { return std::make_shared<UIEffect>(); });
    g_lua.bindClassMemberFunction<UIEffect>("setEffectId", &UIEffect::setEffectId);
    g_lua.bindClassMemberFunction<UIEffect>("setEffectVisible", &UIEffect::setEffectVisible);
    g_lua.bindClassMemberFunction<UIEffect>("setEffect", &UIEffect::setEffect);
    g_lua.bindClassMemberFunction<UIEffect>("setVirtual", &UIEffect::setVirtual);
    // Afterwards getEffectId gives 0, just as after setEffectId(0).
    g_lua.bindClassMemberFunction<UIEffect>("clearEffect", &UIEffect::clearEffect);
    g_lua.bindClassMemberFunction<UIEffect>("getEffectId", &UIEffect::getEffectId);
    g_lua.bindClassMemberFunction<UIEffect>("getEffect", &UIEffect::getEffect);
    g_lua.bindClassMemberFunction<UIEffect>("isVirtual", &UIEffect::isVirtual);
    g_lua.bindClassMemberFunction<UIEffect>("isEffectVisible", &UIEffect::isEffectVisible);
}
