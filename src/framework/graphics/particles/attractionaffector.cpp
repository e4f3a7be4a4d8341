/*
 * Changes particle velocities so that they head for a point or away from it, then damps the
 * result. Loading puts this class's settings back to their defaults before reading the node, so a
 * tag left out does not keep an earlier value.
 */
#include "attractionaffector.h"

#include "particle.h"

#include <framework/resources/zbmlnode.h>

#include <cmath>

void AttractionAffector::load(const ZBMLNodePtr& node)
{
    ParticleAffector::load(node);
    m_position = Point();
    m_acceleration = kDefaultAcceleration;
    m_velocityReduction = 0.0f;
    m_repelish = false;
    for (const ZBMLNodePtr& child : node->children()) {
        const std::string_view tag = child->tag();
        if (tag == "position")
            m_position = child->value<Point>();
        else if (tag == "acceleration")
            m_acceleration = child->value<float>();
        else if (tag == "velocity-reduction-percent")
            m_velocityReduction = child->value<float>();
        else if (tag == "repelish")
            m_repelish = child->value<bool>();
    }
}

// The direction is taken with y up, as velocities are: the particle's screen
// y counts the other way.
void AttractionAffector::updateParticle(const ParticlePtr& particle, float elapsedTime)
{
    if (!m_active)
        return;
    const PointF& position = particle->getPosition();
    // With the point at (100, 50) and the particle at (100, 80) this gives (0, 30), which is
    // upwards.
    const PointF direction(static_cast<float>(m_position.x) - position.x, position.y - static_cast<float>(m_position.y));
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // On the point itself there is no direction, and dividing by zero would spoil the velocity.
    // The damping is skipped as well.
    if (length == 0)
        return;

    const float step = m_repelish ? -elapsedTime : elapsedTime;
    const PointF velocity = particle->getVelocity() + direction / length * m_acceleration * step;
    // The factor 0.01 turns percent into a fraction: 50 percent over 0.1 seconds removes 5% of the
    // velocity, this step's acceleration included.
    particle->setVelocity(velocity - velocity * m_velocityReduction * (elapsedTime * 0.01f));
}
