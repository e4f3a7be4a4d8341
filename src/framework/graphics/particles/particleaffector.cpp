#include "particleaffector.h"

#include "particlebounds.h"

#include <framework/resources/zbmlnode.h>

void ParticleAffector::load(const ZBMLNodePtr& node)
{
    ParticleBounds delay{0.0f, 0.0f};
    ParticleBounds duration{-1.0f, -1.0f};
    for (const ZBMLNodePtr& child : node->children()) {
        if (!delay.read(*child, "delay"))
            duration.read(*child, "duration");
    }
    m_delay = delay.random();
    m_duration = duration.random();
}

// NOTE: the finish test comes first, so an affector whose duration is 0
// finishes when its delay has passed without ever acting.
void ParticleAffector::update(float elapsedTime)
{
    if (m_duration >= 0 && m_elapsedTime >= m_delay + m_duration) {
        m_finished = true;
        return;
    }
    if (!m_active && m_elapsedTime > m_delay)
        m_active = true;
    m_elapsedTime += elapsedTime;
}
