#pragma once

#include "declarations.h"
#include <framework/graphics/gl/compositionmode.h>
#include <framework/graphics/gl/matrix.h>

#include <framework/core/color.h>
#include <framework/core/rect.h>

#include <cstdint>
#include <functional>

// One level of a draw pool's state stack; every recorded batch carries a copy
// of the state it was drawn with, and the main thread applies it before
// drawing the batch.
struct PoolState
{
    // NOTE: provided, so that a fresh state is not zeroed whole before its
    // members are set: every pass starts one.
    PoolState() {}

    // Main thread: sends the painter what differs from its own state, runs
    // the action, then binds the texture. A texture kept by reference is
    // uploaded on first use and, when the atlas takes it, placed there.
    void execute(TextureAtlas* atlas) const;

    Matrix3 transform;
    float opacity = 1.0f;
    CompositionMode compositionMode = CompositionMode::Normal;
    BlendEquation blendEquation = BlendEquation::Add;
    // Invalid: nothing is clipped.
    Rect clipRect;
    PainterShaderProgram* shaderProgram = nullptr;
    // Sets a custom program's own uniforms.
    std::function<void()> action;
    Color color = Color::white;
    // Kept only when the draw cannot name its GL texture yet.
    TexturePtr texture;
    uint32_t textureId = 0;
    uint16_t textureMatrixIndex = 0;
    // The identity by which draws are batched.
    uint64_t hash = 0;
};
