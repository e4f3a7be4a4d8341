#pragma once

#include "declarations.h"

#include <framework/resources/zbmldeclarations.h>

// Changes the velocity of every particle of its system while it is active:
// from when its delay has passed until its duration has run out after the
// delay. Both are drawn once, when it is loaded.
class ParticleAffector
{
public:
    virtual ~ParticleAffector() = default;

    // Reads "delay" and "duration", each also as "min-" and "max-" bounds.
    virtual void load(const ZBMLNodePtr& node);
    // One step of the activity window, before the particles of the step.
    void update(float elapsedTime);
    // Acts on the particle only while active.
    virtual void updateParticle(const ParticlePtr& particle, float elapsedTime) = 0;

    bool hasFinished() const { return m_finished; }
    bool isActive() const { return m_active; }
    float getDelay() const { return m_delay; }
    float getDuration() const { return m_duration; }

protected:
    bool m_finished = false;
    bool m_active = false;
    // Seconds.
    float m_delay = 0.0f;
    // Seconds; negative acts for ever.
    float m_duration = -1.0f;
    float m_elapsedTime = 0.0f;
};
