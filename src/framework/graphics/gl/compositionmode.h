#pragma once

#include <cstdint>

// How a draw's colour is combined with what the target holds; each mode is one
// GL blend function (see Painter::applyCompositionMode). Recorded draw states
// and scripts hand the values around as plain integers, so a value outside
// the list can arrive: the painter then leaves the blend function as it is.
enum class CompositionMode : int32_t {
    Normal = 0,
    Multiply = 1,
    Add = 2,
    Replace = 3,
    DestinationBlending = 4,
    Light = 5,
};

// The GL blend equations of OpenGL ES 2, by their GL values.
enum class BlendEquation : uint32_t {
    Add = 0x8006,
    Subtract = 0x800A,
    ReverseSubtract = 0x800B,
};
