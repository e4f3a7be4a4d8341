#pragma once

#include <framework/core/color.h>

#include <cstdint>
#include <vector>

// A light added to one frame of a map view, at a pixel of the map frame buffer.
struct LightSource
{
    uint8_t intensity = 0;
    // An index of the 216-colour cube; 0 and 216..255 give no light.
    uint8_t color = 0;
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const LightSource&) const = default;
};

// What one light map is computed from: a grid of tiles of tileSize pixels,
// the ambient colour every tile starts from and the frame's sources. A tile
// takes the light of the sources from its start index on only: the ones
// before were added for floors that a ground or roof at that tile hides.
struct LightMapInput
{
    int width = 0;
    int height = 0;
    uint16_t tileSize = 32;
    Color ambient = Color::white;
    const std::vector<LightSource>* sources = nullptr;
    // One per tile, row by row.
    const std::vector<uint64_t>* startIndexes = nullptr;
};

namespace LightMap {

// How strongly a source lights a tile centre that lies sqrt(distanceSquared)
// pixels away: 0 beyond its reach (intensity tiles) or below 0.01, at most 1.
float falloff(uint8_t intensity, int64_t distanceSquared, uint16_t tileSize);

// A channel of the light a source of that colour gives at that strength.
inline int channel(float paletteComponent, float strength)
{
    return static_cast<int>(paletteComponent * strength * 255.0f);
}

// Writes width x height RGBA pixels, row by row: each channel the largest
// of the ambient colour's and of every source's that reaches the tile.
// Each source visits only the tiles within its reach, which gives the bytes
// of the plain loop over every tile and source.
void compute(const LightMapInput& input, std::vector<uint8_t>& pixels);

}
