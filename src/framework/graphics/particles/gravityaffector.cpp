/*
 * Adds a constant acceleration along a fixed angle to a particle's velocity at each update while
 * active. Loading restores the defaults first and converts degrees to radians once, ready for the
 * sine and cosine.
 */
#include "gravityaffector.h"

#include "particle.h"
#include "particlebounds.h"

#include <framework/resources/zbmlnode.h>

#include <cmath>

void GravityAffector::load(const ZBMLNodePtr& node)
{
    ParticleAffector::load(node);
    m_angle = kDownAngle;
    m_gravity = kDefaultGravity;
    for (const ZBMLNodePtr& child : node->children()) {
        if (child->tag() == "angle")
            m_angle = child->value<float>() * kDegreesToRadians;
        else if (child->tag() == "gravity")
            m_gravity = child->value<float>();
    }
}

void GravityAffector::updateParticle(const ParticlePtr& particle, float elapsedTime)
{
    if (!m_active)
        return;
    // At the default angle the cosine is about 0 and the sine about -1, so y drops by 9.8 each
    // second.
    const PointF velocity = particle->getVelocity();
    particle->setVelocity(
        {velocity.x + std::cos(m_angle) * m_gravity * elapsedTime, velocity.y + std::sin(m_angle) * m_gravity * elapsedTime});
}
