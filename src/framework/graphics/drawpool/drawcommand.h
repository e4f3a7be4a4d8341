#pragma once

#include "poolstate.h"

#include <framework/core/rect.h>
#include <framework/core/size.h>

#include <cstdint>
#include <functional>
#include <memory>

// What a command stands for: the replay and the renderers that read the
// recorded passes tell a pass's bind and release by it.
enum class DrawPassKind : uint8_t {
    Plain = 0,
    FrameBufferBind = 1,
    FrameBufferRelease = 2,
};

// One entry of a pool's command list: an action run at replay, a batch of
// vertices drawn as triangles with its state, or the bind or the release of
// a frame-buffer pass (the release draws the pass with its state).
struct DrawCommand
{
    // NOTE: provided, so that a new command is not zeroed whole before its
    // members are set: the lists make one for every batch and pass.
    DrawCommand() {}

    std::function<void()> action;
    CoordsBufferPtr coords;
    PoolState state;
    DrawPassKind passKind = DrawPassKind::Plain;
    // Bind and release: how deep the pass is nested, from 0.
    uint8_t depth = 0;
    // Release only.
    uint8_t flip = 0;
    float opacity = 1.0f;
    Rect dest;
    // Bind only.
    Size size;
};
