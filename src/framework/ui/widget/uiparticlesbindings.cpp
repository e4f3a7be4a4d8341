// UIParticles: a widget running particle effects.

#include <framework/ui/luabindings.h>

#include "uiparticles.h"
#include <framework/ui/nativewidgetcreates.h>

#include <framework/lua/luabinder.h>

void registerUIParticlesBindings()
{
    // The class is registered with UIWidget as its base before its own methods are bound to it.
    // The factory on the next line makes the object through a shared pointer, as UIWidget::create
    // does.
    g_lua.registerClass<UIParticles, UIWidget>();
    NativeWidgetCreates::bind<UIParticles>([] { return std::make_shared<UIParticles>(); });
    g_lua.bindClassMemberFunction<UIParticles>("addEffect", &UIParticles::addEffect);
    g_lua.bindClassMemberFunction<UIParticles>("setEffect", &UIParticles::setEffect);
    g_lua.bindClassMemberFunction<UIParticles>("clearEffects", &UIParticles::clearEffects);
}
