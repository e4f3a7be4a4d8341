// AttachableObject: what scripts attach to things and tiles.

#include "attachableobject.h"
#include "attachedeffect.h"
#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/ui/widget/uiwidget.h>

// Gives scripts the attach, detach and lookup methods under their C++ names, so changing a string
// here breaks the scripts that call it. clearTemporaryAttachedEffects, clearAttachedWidgets and
// the draw methods are not bound here.
void registerAttachableObjectBindings()
{
    g_lua.registerClass<AttachableObject>();
    g_lua.bindClassMemberFunction<AttachableObject>("getAttachedEffects", &AttachableObject::getAttachedEffects);
    g_lua.bindClassMemberFunction<AttachableObject>("attachEffect", &AttachableObject::attachEffect);
    g_lua.bindClassMemberFunction<AttachableObject>("detachEffect", &AttachableObject::detachEffect);
    // Detaches only the first effect with the id, so a script that wants all of them gone repeats
    // the call while it returns true.
    g_lua.bindClassMemberFunction<AttachableObject>("detachEffectById", &AttachableObject::detachEffectById);
    g_lua.bindClassMemberFunction<AttachableObject>("getAttachedEffectById", &AttachableObject::getAttachedEffectById);
    // A member pointer carries no default arguments, so the header's default for ignoreLuaEvent
    // does not apply and the value comes from the Lua call.
    g_lua.bindClassMemberFunction<AttachableObject>("clearAttachedEffects", &AttachableObject::clearAttachedEffects);
    g_lua.bindClassMemberFunction<AttachableObject>("attachParticleEffect", &AttachableObject::attachParticleEffect);
    g_lua.bindClassMemberFunction<AttachableObject>("detachParticleEffectByName", &AttachableObject::detachParticleEffectByName);
    g_lua.bindClassMemberFunction<AttachableObject>("clearAttachedParticlesEffect", &AttachableObject::clearAttachedParticlesEffect);
    g_lua.bindClassMemberFunction<AttachableObject>("getAttachedWidgets", &AttachableObject::getAttachedWidgets);
    g_lua.bindClassMemberFunction<AttachableObject>("attachWidget", &AttachableObject::attachWidget);
    // Returns false for a widget that this object does not hold, even if another object does.
    g_lua.bindClassMemberFunction<AttachableObject>("detachWidget", &AttachableObject::detachWidget);
    g_lua.bindClassMemberFunction<AttachableObject>("detachWidgetById", &AttachableObject::detachWidgetById);
    g_lua.bindClassMemberFunction<AttachableObject>("getAttachedWidgetById", &AttachableObject::getAttachedWidgetById);
}
