/*
 * Computes a light map on the CPU, one RGBA pixel per tile. compute() checks its input, fills the
 * map with the ambient colour, then lets each source raise the channels of the tiles around it.
 * Because a channel only ever rises, lights do not add up, and the order of sources matters only
 * through their indexes, which the per-tile start indexes refer to.
 */
#include "lightmap.h"

#include <algorithm>
#include <cmath>

namespace {

// Division that rounds towards minus infinity, for bounds left of the grid.
int64_t floorDivide(int64_t value, int64_t divisor)
{
    // C++ division truncates towards zero, so -7 / 32 gives 0; as 0 is above -7, the result is
    // corrected to -1. The divisor must be positive.
    const int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

struct TileSpan
{
    int64_t first;
    int64_t last;
};

// The tiles whose centre (half + index x tileSize) lies within reach of the
// coordinate, held to the grid.
TileSpan spanWithin(int64_t coordinate, int64_t reach, int64_t half, int64_t tileSize, int count)
{
    // Negating before and after the floor division rounds up. With tiles of 32, coordinate 100 and
    // reach 32, first is 52 / 32 rounded up, 2, and last is 116 / 32 rounded down, 3: the centres
    // at 80 and 112. A source too far off the grid gives first > last, and the caller's loops do
    // not run.
    const int64_t first = -floorDivide(-(coordinate - reach - half), tileSize);
    const int64_t last = floorDivide(coordinate + reach - half, tileSize);
    return {std::max<int64_t>(first, 0), std::min<int64_t>(last, count - 1)};
}

void fillAmbient(const LightMapInput& input, size_t tiles, std::vector<uint8_t>& pixels)
{
    const auto r = static_cast<uint8_t>(input.ambient.rF() * 255.0f);
    const auto g = static_cast<uint8_t>(input.ambient.gF() * 255.0f);
    const auto b = static_cast<uint8_t>(input.ambient.bF() * 255.0f);
    for (size_t at = 0; at < tiles * 4; at += 4) {
        pixels[at] = r;
        pixels[at + 1] = g;
        pixels[at + 2] = b;
        pixels[at + 3] = 255;
    }
}

void raise(uint8_t& target, int value)
{
    // The comparison is made in int, before narrowing to a byte; falloff() caps the strength at 1,
    // which bounds what arrives here.
    if (value > target)
        target = static_cast<uint8_t>(value);
}

void addSource(const LightMapInput& input, const LightSource& source, uint64_t index, std::vector<uint8_t>& pixels)
{
    const Color palette = Color::from8bit(source.color);
    if (palette.a() == 0 || source.intensity == 0)
        return;
    const int64_t tile = input.tileSize;
    const int64_t half = tile / 2;
    const int64_t reach = tile * source.intensity;
    const int64_t reachSquared = reach * reach;
    const TileSpan rows = spanWithin(source.y, reach, half, tile, input.height);
    const TileSpan columns = spanWithin(source.x, reach, half, tile, input.width);
    const std::vector<uint64_t>& starts = *input.startIndexes;
    for (int64_t i = rows.first; i <= rows.last; ++i) {
        const int64_t dy = half + i * tile - source.y;
        for (int64_t j = columns.first; j <= columns.last; ++j) {
            const auto at = static_cast<size_t>(i * input.width + j);
            // The start index is the first source that counts for this tile, so an equal index
            // still lights it.
            if (starts[at] > index)
                continue;
            const int64_t dx = half + j * tile - source.x;
            const int64_t distanceSquared = dx * dx + dy * dy;
            // The spans bound a square; this drops its corners outside the circle without taking a
            // square root.
            if (distanceSquared > reachSquared)
                continue;
            const float strength = LightMap::falloff(source.intensity, distanceSquared, input.tileSize);
            if (strength == 0.0f)
                continue;
            uint8_t* pixel = &pixels[at * 4];
            raise(pixel[0], LightMap::channel(palette.rF(), strength));
            raise(pixel[1], LightMap::channel(palette.gF(), strength));
            raise(pixel[2], LightMap::channel(palette.bF(), strength));
        }
    }
}

}

namespace LightMap {

float falloff(uint8_t intensity, int64_t distanceSquared, uint16_t tileSize)
{
    const int64_t reach = static_cast<int64_t>(tileSize) * intensity;
    if (tileSize == 0 || reach * reach < distanceSquared)
        return 0.0f;
    // Strength loses 0.2 per tile of distance: intensity 5 at 64 pixels with tiles of 32 gives 1.0
    // - 0.4 = 0.6. Intensity 8 at the centre gives 1.6, capped to 1.
    const float strength =
        0.2f * static_cast<float>(intensity) - std::sqrt(static_cast<float>(distanceSquared)) / static_cast<float>(tileSize) * 0.2f;
    return strength >= 0.01f ? std::min(strength, 1.0f) : 0.0f;
}

void compute(const LightMapInput& input, std::vector<uint8_t>& pixels)
{
    // Has to precede the casts to size_t, which would turn a negative size into a huge one. On
    // refused input the pixels stay as they were.
    if (input.width <= 0 || input.height <= 0 || input.tileSize == 0)
        return;
    const auto tiles = static_cast<size_t>(input.width) * static_cast<size_t>(input.height);
    if (pixels.size() < tiles * 4 || !input.sources || !input.startIndexes || input.startIndexes->size() < tiles)
        return;
    // Must come before the sources: it overwrites what an earlier map left in the buffer, and
    // raise() could not lower those values.
    fillAmbient(input, tiles, pixels);
    const std::vector<LightSource>& sources = *input.sources;
    for (size_t index = 0; index < sources.size(); ++index)
        addSource(input, sources[index], index, pixels);
}

}
