#include "particle.h"

#include "particlearithmetic.h"
#include "particledrawtarget.h"
#include "particlemanager.h"
#include "particletexturesource.h"

#include <algorithm>

using ParticleArithmetic::saturated;
using ParticleArithmetic::truncated;

Particle::Particle(const PointF& position, const Size& startSize, const Size& finalSize, const PointF& velocity, const PointF& acceleration,
    float duration, float ignorePhysicsAfter, std::vector<Color> colors, std::vector<float> colorStops, CompositionMode compositionMode,
    TexturePtr texture, AnimatedTexturePtr animatedTexture)
    : m_colors(std::move(colors)), m_colorStops(std::move(colorStops)), m_texture(std::move(texture)),
      m_animatedTexture(std::move(animatedTexture)), m_position(position), m_velocity(velocity), m_acceleration(acceleration),
      m_startSize(startSize), m_finalSize(finalSize), m_duration(duration), m_ignorePhysicsAfter(ignorePhysicsAfter),
      m_compositionMode(compositionMode)
{}

void Particle::update(float elapsedTime)
{
    if (m_duration >= 0 && m_elapsedTime >= m_duration) {
        m_finished = true;
        return;
    }

    if (ParticleTextureSource* textures = g_particles.getTextureSource(); textures && m_animatedTexture)
        textures->updateAnimation(m_animatedTexture);
    updateColor();
    updateSize();
    if (m_ignorePhysicsAfter < 0 || m_elapsedTime < m_ignorePhysicsAfter)
        updatePosition(elapsedTime);
    placeRect();
    m_elapsedTime += elapsedTime;
}

// Between two stops the colour is a mix of the two; once the time passes
// the second stop, the first colour is dropped and the next step mixes on.
void Particle::updateColor()
{
    const size_t count = std::min(m_colors.size(), m_colorStops.size());
    if (m_firstColor >= count)
        return;
    if (m_firstColor + 1 == count) {
        m_color = m_colors[m_firstColor];
        return;
    }

    const float progress = m_elapsedTime / m_duration;
    const float fromStop = m_colorStops[m_firstColor];
    const float toStop = m_colorStops[m_firstColor + 1];
    if (progress >= toStop) {
        ++m_firstColor;
        return;
    }
    const float mix = (progress - fromStop) / (toStop - fromStop);
    const Color& from = m_colors[m_firstColor];
    const Color& to = m_colors[m_firstColor + 1];
    const auto mixed = [mix](float a, float b) { return a * (1.0f - mix) + b * mix; };
    m_color.setRedF(mixed(from.rF(), to.rF()));
    m_color.setGreenF(mixed(from.gF(), to.gF()));
    m_color.setBlueF(mixed(from.bF(), to.bF()));
    m_color.setAlphaF(mixed(from.aF(), to.aF()));
}

// NOTE: the rate is whole pixels per second, so a change of fewer pixels than
// the duration has seconds never shows.
void Particle::updateSize()
{
    const auto sized = [this](int start, int final) {
        const int perSecond = truncated(static_cast<float>(int64_t{final} - start) * (1.0f / m_duration));
        return saturated(int64_t{start} + truncated(m_elapsedTime * static_cast<float>(perSecond)));
    };
    m_size = Size(sized(m_startSize.width, m_finalSize.width), sized(m_startSize.height, m_finalSize.height));
}

void Particle::updatePosition(float elapsedTime)
{
    m_position.x += m_velocity.x * elapsedTime;
    m_position.y -= m_velocity.y * elapsedTime;
    m_velocity += m_acceleration * elapsedTime;
}

void Particle::placeRect()
{
    const int64_t left = int64_t{truncated(m_position.x)} - m_size.width / 2;
    const int64_t top = int64_t{truncated(m_position.y)} - m_size.height / 2;
    m_rect = Rect(Point(saturated(left), saturated(top)), Point(saturated(left + m_size.width - 1), saturated(top + m_size.height - 1)));
}

void Particle::draw() const
{
    ParticleDrawTarget* target = g_particles.getDrawTarget();
    if (!target)
        return;
    if (!m_texture) {
        target->addFilledRect(m_rect, m_color);
        return;
    }

    ParticleTextureSource* textures = g_particles.getTextureSource();
    if (!textures)
        return;
    const TexturePtr texture = m_animatedTexture ? textures->getCurrentFrame(m_animatedTexture) : m_texture;
    if (!texture)
        return;
    const Size size = textures->getSize(texture);
    target->addTexturedRect(m_rect, texture, Rect(0, 0, size.width, size.height), m_color, m_compositionMode);
}
