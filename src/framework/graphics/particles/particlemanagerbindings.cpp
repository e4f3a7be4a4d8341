// g_particles: the scripts' particle documents and the effect types they
// registered.

#include "luabindings.h"

#include "particleeffecttype.h"
#include "particlemanager.h"

#include <framework/lua/luabinder.h>

#include <unordered_map>

namespace {

// A copy in a map that Lua tables are made from; scripts must not rely on
// its order.
std::unordered_map<std::string, ParticleEffectTypePtr> getEffectsTypes()
{
    const ParticleManager::EffectTypeMap& types = g_particles.getEffectsTypes();
    return {types.begin(), types.end()};
}

}

void registerParticleManagerBindings()
{
    constexpr std::string_view table = "g_particles";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "importParticle", &ParticleManager::importParticle, &g_particles);
    g_lua.bindSingletonFunction(table, "getEffectsTypes", &getEffectsTypes);
    g_lua.bindSingletonFunction(table, "terminate", &ParticleManager::terminate, &g_particles);
}
