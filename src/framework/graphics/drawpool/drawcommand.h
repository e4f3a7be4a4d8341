#pragma once

#include "poolstate.h"

#include <framework/core/rect.h>
#include <framework/core/size.h>

#include <cstdint>
#include <functional>
#include <memory>

// What a frame-buffer pass command stands for, for renderers that read the
// recorded passes instead of running their actions.
enum class DrawPassKind : uint8_t {
    Plain = 0,
    FrameBufferBind = 1,
    FrameBufferRelease = 2,
};

// One entry of a pool's command list: an action run at replay, or a batch of
// vertices drawn as triangles with its state.
struct DrawCommand
{
    std::function<void()> action;
    CoordsBufferPtr coords;
    PoolState state;
    DrawPassKind passKind = DrawPassKind::Plain;
    // Release only.
    uint8_t flip = 0;
    float opacity = 1.0f;
    Rect dest;
    // Bind only.
    Size size;
};
