// ParticleEffectType: scripts read the registered types by name and may make
// empty ones of their own.

#include "luabindings.h"

#include "particleeffecttype.h"

#include <framework/lua/luabinder.h>

#include <memory>

void registerParticleEffectTypeBindings()
{
    g_lua.registerClass<ParticleEffectType>();
    g_lua.bindClassStaticFunction<ParticleEffectType>("create", [] { return std::make_shared<ParticleEffectType>(); });
    g_lua.bindClassMemberFunction<ParticleEffectType>("getName", &ParticleEffectType::getName);
    g_lua.bindClassMemberFunction<ParticleEffectType>("getDescription", &ParticleEffectType::getDescription);
}
