#pragma once

#include "declarations.h"

#include <framework/core/color.h>
#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>
#include <framework/graphics/gl/compositionmode.h>

#include <vector>

// One short-lived sprite: it moves by its velocity and acceleration, fades
// through its colours, grows or shrinks from its start size to its final
// size, and draws itself as a rectangle centred on its position.
//
// Positions are screen pixels (y grows downward) relative to the effect's
// origin; velocities and accelerations have y pointing up, so a positive y
// velocity moves the particle up the screen.
class Particle
{
public:
    // Colour i is reached at stop i (fractions of the duration); the lists
    // must have equal lengths. A negative duration lives for ever, a negative
    // ignorePhysicsAfter moves for ever.
    Particle(const PointF& position, const Size& startSize, const Size& finalSize, const PointF& velocity, const PointF& acceleration,
        float duration, float ignorePhysicsAfter, std::vector<Color> colors, std::vector<float> colorStops, CompositionMode compositionMode,
        TexturePtr texture, AnimatedTexturePtr animatedTexture);

    // One step of elapsedTime seconds; a particle whose duration has run
    // out is marked finished instead.
    void update(float elapsedTime);
    void draw() const;

    bool hasFinished() const { return m_finished; }
    const PointF& getPosition() const { return m_position; }
    const PointF& getVelocity() const { return m_velocity; }
    void setVelocity(const PointF& velocity) { m_velocity = velocity; }
    const PointF& getAcceleration() const { return m_acceleration; }
    const Rect& getRect() const { return m_rect; }
    const Color& getColor() const { return m_color; }
    const Size& getSize() const { return m_size; }
    const Size& getStartSize() const { return m_startSize; }
    const Size& getFinalSize() const { return m_finalSize; }
    float getElapsedTime() const { return m_elapsedTime; }
    float getDuration() const { return m_duration; }

private:
    void updateColor();
    void updateSize();
    void updatePosition(float elapsedTime);
    void placeRect();

    // Consumed from the front: m_firstColor is the colour being left.
    std::vector<Color> m_colors;
    std::vector<float> m_colorStops;
    size_t m_firstColor = 0;
    TexturePtr m_texture;
    AnimatedTexturePtr m_animatedTexture;
    PointF m_position;
    PointF m_velocity;
    PointF m_acceleration;
    Rect m_rect;
    Color m_color = Color::white;
    Size m_size;
    Size m_startSize;
    Size m_finalSize;
    float m_duration;
    float m_ignorePhysicsAfter;
    float m_elapsedTime = 0.0f;
    CompositionMode m_compositionMode;
    bool m_finished = false;
};
