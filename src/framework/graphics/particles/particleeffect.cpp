#include "particleeffect.h"

#include "particleeffecttype.h"
#include "particlesystem.h"
#include "pruneinorder.h"

#include <framework/core/exception.h>
#include <framework/resources/zbmlnode.h>

void ParticleEffect::load(const ParticleEffectTypePtr& effectType)
{
    if (!effectType)
        throw stdext::exception("effect type not found");
    for (const ZBMLNodePtr& child : effectType->getNode()->children()) {
        if (child->tag() != "System")
            continue;
        auto system = std::make_shared<ParticleSystem>();
        system->load(child);
        m_systems.push_back(std::move(system));
    }
    m_effectType = effectType;
}

void ParticleEffect::update()
{
    pruneInOrder(m_systems, [](const ParticleSystemPtr& system) {
        if (system->hasFinished())
            return true;
        system->update();
        return false;
    });
}

void ParticleEffect::draw() const
{
    for (const ParticleSystemPtr& system : m_systems)
        system->draw();
}
