#pragma once

#include "declarations.h"

#include <framework/core/point.h>
#include <framework/resources/zbmldeclarations.h>

#include <string>

// Spawns particles of one type in bursts: the first when its delay has
// passed, then one every 1 / burst rate seconds (only the first for a rate
// of 0), until its duration has run out after the delay. Every particle of
// a burst starts at one spawn point drawn around the emitter's position.
//
// Documents come from outside: a burst count or rate beyond the limits
// below is clamped at load, more bursts due in one step than the limit are
// skipped, and a burst stops at the system's particle limit; each with one
// warning an emitter, naming its document and line.
class ParticleEmitter
{
public:
    // Far above what an effect shows: 64 bursts a step is one every quarter
    // of a millisecond.
    static constexpr int kMaxBurstsPerStep = 64;

    // Throws stdext::exception when no registered particle type results.
    void load(const ZBMLNodePtr& node);
    // One step; appends the particles it emits to the system.
    void update(float elapsedTime, ParticleSystem& system);

    bool hasFinished() const { return m_finished; }
    bool isActive() const { return m_active; }
    const Point& getPosition() const { return m_position; }
    int getCurrentBurst() const { return m_currentBurst; }
    const ParticleTypePtr& getParticleType() const { return m_particleType; }

private:
    void clampLoadedValues();
    void emitBurst(ParticleSystem& system);

    // "<document>:<line>" of the emitter's node, for its warnings.
    std::string m_source;
    Point m_position;
    // Seconds; 0 or less emits for as long as the system lives.
    float m_duration = -1.0f;
    float m_delay = 0.0f;
    float m_elapsedTime = 0.0f;
    float m_burstRate = 1.0f;
    // Bursts emitted so far.
    int m_currentBurst = 0;
    // Particles a burst.
    int m_burstCount = 32;
    bool m_finished = false;
    bool m_active = false;
    // Each limit reached at run time is logged once.
    bool m_warnedBursts = false;
    bool m_warnedParticles = false;
    ParticleTypePtr m_particleType;
};
