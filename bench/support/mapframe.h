// The map frame the draw-pool benchmarks draw: a view of 15 x 11 tiles, 8
// floors, 10 things a tile (13,200 quads), each one sprite of a shared sheet.
#pragma once

#include <framework/core/rect.h>
#include <framework/core/size.h>
#include <framework/graphics/image/declarations.h>

#include <vector>

namespace MapFrame {

inline constexpr int kTile = 32;
inline constexpr int kViewWidth = 15;
inline constexpr int kViewHeight = 11;
inline constexpr int kFloors = 8;
inline constexpr int kThingsPerTile = 10;
inline constexpr int kAtlasSide = 256;
inline const Size kViewSize(kViewWidth* kTile, kViewHeight* kTile);

struct Quad
{
    Rect dest;
    Rect src;
};

// Sprites at half opacity, so that every quad is blended.
ImagePtr spriteSheet();
// The draws of one map frame, floor by floor from the bottom one up, of
// quads quadSide pixels wide.
std::vector<Quad> quads(int quadSide);

}
