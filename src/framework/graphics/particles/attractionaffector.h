#pragma once

#include "particleaffector.h"

#include <framework/core/point.h>

// Accelerates particles towards a point, or away from it when repelling, and
// can slow them down.
class AttractionAffector : public ParticleAffector
{
public:
    // Also reads "position", "acceleration", "velocity-reduction-percent" and
    // "repelish".
    void load(const ZBMLNodePtr& node) override;
    void updateParticle(const ParticlePtr& particle, float elapsedTime) override;

    const Point& getPosition() const { return m_position; }
    float getAcceleration() const { return m_acceleration; }
    float getVelocityReduction() const { return m_velocityReduction; }
    bool isRepelling() const { return m_repelish; }

private:
    static constexpr float kDefaultAcceleration = 32.0f;

    Point m_position;
    // Pixels per second squared.
    float m_acceleration = kDefaultAcceleration;
    // Percent of the velocity removed per second.
    float m_velocityReduction = 0.0f;
    bool m_repelish = false;
};
