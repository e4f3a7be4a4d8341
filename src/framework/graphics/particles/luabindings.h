#pragma once

// The particle system's table and class, registered in order by the framework's Lua API.

void registerParticleManagerBindings();
void registerParticleEffectTypeBindings();
