// g_attachedEffects: the attached-effect templates that scripts register.

#include "attachedeffect.h"
#include "attachedeffectmanager.h"
#include "luabindings.h"

#include <client/assets/luatypenames.h>
#include <framework/lua/luabinder.h>

// Binds the registry's functions to the one global object, so scripts call them on the table
// without an instance. The pointer to g_attachedEffects is kept for those calls. size is not bound
// and stays on the C++ side.
void registerAttachedEffectManagerBindings()
{
    constexpr std::string_view table = "g_attachedEffects";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "getById", &AttachedEffectManager::getById, &g_attachedEffects);
    g_lua.bindSingletonFunction(table, "registerByThing", &AttachedEffectManager::registerByThing, &g_attachedEffects);
    g_lua.bindSingletonFunction(table, "registerByImage", &AttachedEffectManager::registerByImage, &g_attachedEffects);
    g_lua.bindSingletonFunction(table, "remove", &AttachedEffectManager::remove, &g_attachedEffects);
    g_lua.bindSingletonFunction(table, "clear", &AttachedEffectManager::clear, &g_attachedEffects);
}
