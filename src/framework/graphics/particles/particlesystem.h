#pragma once

#include "declarations.h"

#include <framework/resources/zbmldeclarations.h>

#include <algorithm>
#include <memory>
#include <vector>

// The emitters, affectors and particles of one "System" node of an effect,
// advanced in fixed steps of the application clock. A system ends once its
// emitters have finished and its particles have died, whatever affectors it
// still has.
class ParticleSystem : public std::enable_shared_from_this<ParticleSystem>
{
public:
    // Seconds of one step, and steps per second.
    static constexpr float kStep = 0.0166f;
    static constexpr float kStepsPerSecond = 60.240963f;
    // The particles alive at once; emitters stop their bursts there. Far
    // above what an effect shows, and a few megabytes.
    static constexpr int kMaxParticles = 16384;

    // Starts the clock of its steps at the application clock's time.
    ParticleSystem();

    // Builds the emitters and affectors of the node; a child that fails to
    // load throws and leaves the system half built.
    void load(const ZBMLNodePtr& node);
    // Runs as many steps as whole steps of time have passed since the last
    // update, carrying the rest over to the next one.
    void update();
    void draw() const;
    void addParticle(ParticlePtr particle) { m_particles.push_back(std::move(particle)); }
    // How many particles may still be added.
    int getParticleRoom() const { return std::max(0, kMaxParticles - static_cast<int>(m_particles.size())); }

    bool hasFinished() const { return m_finished; }
    // The clock's seconds at the end of the last step, which may lie before
    // the last update.
    float getLastUpdateTime() const { return m_lastUpdateTime; }
    const std::vector<ParticlePtr>& getParticles() const { return m_particles; }
    const std::vector<ParticleEmitterPtr>& getEmitters() const { return m_emitters; }
    const std::vector<ParticleAffectorPtr>& getAffectors() const { return m_affectors; }

private:
    void step();
    void updateEmitters();
    void updateAffectors();
    void updateParticles();

    bool m_finished = false;
    float m_lastUpdateTime;
    // What was marked finished in one step is dropped when its list is next
    // walked, in the next step.
    std::vector<ParticlePtr> m_particles;
    std::vector<ParticleEmitterPtr> m_emitters;
    std::vector<ParticleAffectorPtr> m_affectors;
};
