#pragma once

#include <string_view>

class ZBMLNode;

// The two bounds of a value drawn at random, once for each particle or
// affector, from [min, max); they may come in either order.
struct ParticleBounds
{
    float random() const;

    // Reads the child when its tag is "<key>" (both bounds), "min-<key>" or
    // "max-<key>", its value times the scale; false for any other tag. A
    // value that is no number throws ZBMLException.
    bool read(const ZBMLNode& child, std::string_view key, float scale = 1.0f);

    float min;
    float max;
};

// Documents write angles in degrees; particles hold radians.
constexpr float kDegreesToRadians = 0.017453294f;
