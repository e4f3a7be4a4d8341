#include "particleemitter.h"

#include "particle.h"
#include "particlearithmetic.h"
#include "particlemanager.h"
#include "particlesystem.h"
#include "particletype.h"

#include <framework/core/exception.h>
#include <framework/resources/zbmlnode.h>

#include <cmath>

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

}

void ParticleEmitter::load(const ZBMLNodePtr& node)
{
    for (const ZBMLNodePtr& child : node->children()) {
        const std::string& tag = child->tag();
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
    for (int burst = m_currentBurst; burst < nextBurst; ++burst)
        emitBurst(system);
    m_currentBurst = nextBurst;
}

// The random draws come in a fixed order: the spawn point, then for each
// particle its duration, speed, direction, acceleration, its direction and
// the size multiplier.
void ParticleEmitter::emitBurst(ParticleSystem& system) const
{
    const ParticleType& type = *m_particleType;
    const float radius = type.getSpawnRadius().random();
    const float angle = type.getSpawnAngle().random();
    const PointF offset = towards(radius, angle);
    const PointF spawnPoint(static_cast<float>(saturated(int64_t{truncated(offset.x)} + m_position.x)),
        static_cast<float>(saturated(int64_t{truncated(offset.y)} + m_position.y)));

    for (int i = 0; i < m_burstCount; ++i) {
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
