#pragma once

#include "particleaffector.h"

// Accelerates particles in one direction (y up), by default down the screen.
class GravityAffector : public ParticleAffector
{
public:
    // Also reads "angle" (degrees) and "gravity".
    void load(const ZBMLNodePtr& node) override;
    void updateParticle(const ParticlePtr& particle, float elapsedTime) override;

    float getAngle() const { return m_angle; }
    float getGravity() const { return m_gravity; }

private:
    static constexpr float kDownAngle = 4.7123895f;
    static constexpr float kDefaultGravity = 9.8f;

    // Radians.
    float m_angle = kDownAngle;
    // Pixels per second squared.
    float m_gravity = kDefaultGravity;
};
