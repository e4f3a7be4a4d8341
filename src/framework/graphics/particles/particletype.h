#pragma once

#include "declarations.h"
#include "particlebounds.h"

#include <framework/core/color.h>
#include <framework/core/size.h>
#include <framework/graphics/gl/compositionmode.h>
#include <framework/resources/zbmldeclarations.h>

#include <string>
#include <vector>

// The recipe of one kind of particle, read from a "Particle" node of a
// particle document: how it looks over its life and the bounds from which
// an emitter draws each particle's spawn, motion, size and duration.
// Loaded once on the logic thread, then only read.
class ParticleType
{
public:
    // Later keys overwrite earlier ones; unknown keys are ignored. A value
    // that does not convert throws ZBMLException, a colour or colour stop
    // that is none stdext::cast_exception, and colours and stops of unequal
    // counts stdext::exception. A texture is prepared for drawing on the
    // main thread.
    void load(const ZBMLNodePtr& node);

    const std::string& getName() const { return m_name; }
    const std::vector<Color>& getColors() const { return m_colors; }
    const std::vector<float>& getColorStops() const { return m_colorStops; }
    const TexturePtr& getTexture() const { return m_texture; }
    const AnimatedTexturePtr& getAnimatedTexture() const { return m_animatedTexture; }
    CompositionMode getCompositionMode() const { return m_compositionMode; }
    const Size& getStartSize() const { return m_startSize; }
    const Size& getFinalSize() const { return m_finalSize; }
    const ParticleBounds& getSizeMultiplier() const { return m_sizeMultiplier; }
    const ParticleBounds& getSpawnRadius() const { return m_spawnRadius; }
    const ParticleBounds& getSpawnAngle() const { return m_spawnAngle; }
    const ParticleBounds& getSpeed() const { return m_speed; }
    const ParticleBounds& getVelocityAngle() const { return m_velocityAngle; }
    const ParticleBounds& getAcceleration() const { return m_acceleration; }
    const ParticleBounds& getAccelerationAngle() const { return m_accelerationAngle; }
    const ParticleBounds& getDuration() const { return m_duration; }
    float getIgnorePhysicsAfter() const { return m_ignorePhysicsAfter; }

private:
    static constexpr float kFullCircle = 6.2831855f;

    bool readBounds(const ZBMLNode& child);
    void readColors(const std::string& text);
    void readColorStops(const std::string& text);
    void readTexture(const std::string& file);
    void finishColors();

    std::string m_name;
    std::vector<Color> m_colors;
    std::vector<float> m_colorStops;
    TexturePtr m_texture;
    AnimatedTexturePtr m_animatedTexture;
    CompositionMode m_compositionMode = CompositionMode::Normal;
    Size m_startSize{32, 32};
    Size m_finalSize{32, 32};
    ParticleBounds m_sizeMultiplier{1.0f, 1.0f};
    // Pixels from the emitter, and the direction on the screen (y down).
    ParticleBounds m_spawnRadius{0.0f, 3.0f};
    ParticleBounds m_spawnAngle{0.0f, kFullCircle};
    // Pixels per second, and the direction with y up.
    ParticleBounds m_speed{32.0f, 64.0f};
    ParticleBounds m_velocityAngle{0.0f, kFullCircle};
    // Pixels per second squared, and the direction with y up.
    ParticleBounds m_acceleration{32.0f, 64.0f};
    ParticleBounds m_accelerationAngle{0.0f, kFullCircle};
    // Seconds.
    ParticleBounds m_duration{0.0f, 10.0f};
    // Seconds after which a particle stops moving; negative for never.
    float m_ignorePhysicsAfter = -1.0f;
};
