#pragma once

#include "declarations.h"

#include <vector>

// A running particle effect: the particle systems built from an effect
// type. It ends when its last system has ended and been dropped.
class ParticleEffect
{
public:
    // Builds a system of each "System" node of the type. Throws
    // stdext::exception "effect type not found" for no type, and whatever a
    // system throws while it loads.
    void load(const ParticleEffectTypePtr& effectType);
    // Drops the systems that ended and advances the others.
    void update();
    // Every particle of every system, the ones that died in the last step
    // included, at the current draw target's translation.
    void draw() const;

    bool hasFinished() const { return m_systems.empty(); }
    const std::vector<ParticleSystemPtr>& getSystems() const { return m_systems; }
    const ParticleEffectTypePtr& getEffectType() const { return m_effectType; }

private:
    std::vector<ParticleSystemPtr> m_systems;
    ParticleEffectTypePtr m_effectType;
};
