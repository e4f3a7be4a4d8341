#include "particlesystem.h"

#include "attractionaffector.h"
#include "gravityaffector.h"
#include "particle.h"
#include "particledrawtarget.h"
#include "particleemitter.h"
#include "particlemanager.h"
#include "pruneinorder.h"

#include <framework/core/clock.h>
#include <framework/resources/zbmlnode.h>

#include <cmath>

ParticleSystem::ParticleSystem() : m_lastUpdateTime(g_clock.seconds()) {}

void ParticleSystem::load(const ZBMLNodePtr& node)
{
    for (const ZBMLNodePtr& child : node->children()) {
        const std::string_view tag = child->tag();
        ParticleAffectorPtr affector;
        if (tag == "Emitter") {
            auto emitter = std::make_shared<ParticleEmitter>();
            emitter->load(child);
            m_emitters.push_back(std::move(emitter));
        } else if (tag == "GravityAffector")
            affector = std::make_shared<GravityAffector>();
        else if (tag == "AttractionAffector")
            affector = std::make_shared<AttractionAffector>();
        if (affector) {
            affector->load(child);
            m_affectors.push_back(std::move(affector));
        }
    }
}

void ParticleSystem::update()
{
    const float now = g_clock.seconds();
    const float elapsed = now - m_lastUpdateTime;
    if (elapsed < kStep)
        return;
    if (m_particles.empty() && m_emitters.empty()) {
        m_finished = true;
        return;
    }

    m_lastUpdateTime = now - std::fmod(elapsed, kStep);
    const auto steps = static_cast<int64_t>(elapsed * kStepsPerSecond);
    // Whoever lets go of the system during its steps, it lives to their end.
    const ParticleSystemPtr self = shared_from_this();
    for (int64_t i = 0; i < steps; ++i)
        step();
    if (ParticleDrawTarget* target = g_particles.getDrawTarget())
        target->repaintForeground();
}

// Emitters first, so that particles move in the step they are emitted in.
void ParticleSystem::step()
{
    updateEmitters();
    updateAffectors();
    updateParticles();
}

void ParticleSystem::updateEmitters()
{
    pruneInOrder(m_emitters, [this](const ParticleEmitterPtr& emitter) {
        if (emitter->hasFinished())
            return true;
        emitter->update(kStep, *this);
        return false;
    });
}

void ParticleSystem::updateAffectors()
{
    pruneInOrder(m_affectors, [](const ParticleAffectorPtr& affector) {
        if (affector->hasFinished())
            return true;
        affector->update(kStep);
        return false;
    });
}

void ParticleSystem::updateParticles()
{
    pruneInOrder(m_particles, [this](const ParticlePtr& particle) {
        if (particle->hasFinished())
            return true;
        for (const ParticleAffectorPtr& affector : m_affectors)
            affector->updateParticle(particle, kStep);
        particle->update(kStep);
        return false;
    });
}

void ParticleSystem::draw() const
{
    for (const ParticlePtr& particle : m_particles)
        particle->draw();
}
