#include "particleemitter.h"

#include "particle.h"
#include "particlearithmetic.h"
#include "particlemanager.h"
#include "particlesystem.h"
#include "particletype.h"

#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/resources/zbmlnode.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using ParticleArithmetic::saturated;
using ParticleArithmetic::truncated;

namespace {

PointF towards(float length, float angle)
{
    return {length * std::cos(angle), length * std::sin(angle)};
}

Size multiplied(const Size& size, float factor)
{
    return {truncated(factor * static_cast<float>(size.width)), truncated(factor * static_cast<float>(size.height))};
}

// One burst below the step's limit: a step can be due one burst more than
// its share of the rate.
constexpr float kMaxBurstRate = (ParticleEmitter::kMaxBurstsPerStep - 1) * ParticleSystem::kStepsPerSecond;

}

void ParticleEmitter::load(const ZBMLNodePtr& node)
{
    m_source = node->source();
    for (const ZBMLNodePtr& child : node->children()) {
        const std::string_view tag = child->tag();
        if (tag == "position")
            m_position = child->value<Point>();
        else if (tag == "duration")
            m_duration = child->value<float>();
        else if (tag == "delay")
            m_delay = child->value<float>();
        else if (tag == "burst-rate")
            m_burstRate = child->value<float>();
        else if (tag == "burst-count")
            m_burstCount = child->value<int>();
        else if (tag == "particle-type")
            m_particleType = g_particles.getParticleType(child->value<std::string>());
    }
    if (!m_particleType)
        throw stdext::exception("emitter didn't provide a valid particle type");
    clampLoadedValues();
}

void ParticleEmitter::clampLoadedValues()
{
    std::vector<std::string> clamped;
    if (m_burstCount > ParticleSystem::kMaxParticles) {
        clamped.push_back(fmt::format("burst-count {} to {}", m_burstCount, ParticleSystem::kMaxParticles));
        m_burstCount = ParticleSystem::kMaxParticles;
    }
    if (m_burstRate > kMaxBurstRate) {
        clamped.push_back(fmt::format("burst-rate {} to {}", m_burstRate, kMaxBurstRate));
        m_burstRate = kMaxBurstRate;
    }
    if (!clamped.empty())
        g_logger.warning("particle emitter at {}: clamped {}", m_source, fmt::join(clamped, ", "));
}

void ParticleEmitter::update(float elapsedTime, ParticleSystem& system)
{
    m_elapsedTime += elapsedTime;
    if (m_duration > 0 && m_elapsedTime >= m_delay + m_duration) {
        m_finished = true;
        return;
    }
    if (!m_active) {
        if (m_elapsedTime <= m_delay)
            return;
        m_active = true;
    }

    const int nextBurst = saturated(int64_t{truncated((m_elapsedTime - m_delay) * m_burstRate)} + 1);
    // A negative delay makes the bursts of all that time due at once.
    const int64_t due = int64_t{nextBurst} - m_currentBurst;
    if (due > kMaxBurstsPerStep && !std::exchange(m_warnedBursts, true))
        g_logger.warning("particle emitter at {}: {} bursts due in one step, only {} emitted", m_source, due, kMaxBurstsPerStep);
    for (int64_t burst = 0; burst < std::min<int64_t>(due, kMaxBurstsPerStep); ++burst)
        emitBurst(system);
    m_currentBurst = nextBurst;
}

// The random draws come in a fixed order: the spawn point, then for each
// particle its duration, speed, direction, acceleration, its direction and
// the size multiplier.
void ParticleEmitter::emitBurst(ParticleSystem& system)
{
    const ParticleType& type = *m_particleType;
    const float radius = type.getSpawnRadius().random();
    const float angle = type.getSpawnAngle().random();
    const PointF offset = towards(radius, angle);
    const PointF spawnPoint(static_cast<float>(saturated(int64_t{truncated(offset.x)} + m_position.x)),
        static_cast<float>(saturated(int64_t{truncated(offset.y)} + m_position.y)));

    const int count = std::min(m_burstCount, system.getParticleRoom());
    if (count < m_burstCount && !std::exchange(m_warnedParticles, true))
        g_logger.warning("particle emitter at {}: its system holds {} particles, the most it may", m_source, ParticleSystem::kMaxParticles);
    for (int i = 0; i < count; ++i) {
        const float duration = type.getDuration().random();
        const float speed = type.getSpeed().random();
        const float velocityAngle = type.getVelocityAngle().random();
        const float acceleration = type.getAcceleration().random();
        const float accelerationAngle = type.getAccelerationAngle().random();
        const float sizeMultiplier = type.getSizeMultiplier().random();
        system.addParticle(std::make_shared<Particle>(spawnPoint, multiplied(type.getStartSize(), sizeMultiplier),
            multiplied(type.getFinalSize(), sizeMultiplier), towards(speed, velocityAngle), towards(acceleration, accelerationAngle),
            duration, type.getIgnorePhysicsAfter(), type.getColors(), type.getColorStops(), type.getCompositionMode(), type.getTexture(),
            type.getAnimatedTexture()));
    }
}
