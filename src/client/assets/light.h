#pragma once

#include <cstdint>

// A light as the server and the thing types give it. Colour 215 (white in the
// 216-colour cube) is what everything that emits no light of its own carries.
struct Light
{
    uint8_t intensity = 0;
    uint8_t color = 215;

    bool operator==(const Light&) const = default;
};
