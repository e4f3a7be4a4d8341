#pragma once

#include <client/map/awarearea.h>

#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>

#include <array>
#include <cstdint>
#include <optional>

// How a map view's frame buffer is filtered: not at all, linearly, or
// linearly at twice the resolution.
enum class AntialiasingMode : uint8_t {
    NoSmoothing = 0,
    Smooth = 1,
    SmoothDoubled = 2,
};

// What one visible dimension makes of a map view: the frame buffer it is
// drawn into, its tiles' size, the centre tile and the ranges it sees.
struct MapViewGeometry
{
    // The view ranges, one per walking direction and the last for standing.
    static constexpr size_t kStandingRange = 8;
    static constexpr size_t kViewRangeCount = 9;
    // Views above this many tiles on a side halve their scale, repeatedly.
    static constexpr int kFullScaleLimit = 100;
    // Views above this many tiles on a side collect their tiles in parallel.
    static constexpr int kSerialLimit = 115;

    Size visibleDimension;
    // The visible tiles and one and a half more on each side, for what is
    // drawn over the edges (walkers, large things).
    Size drawDimension;
    Point virtualCenter;
    float scaleFactor = 1.0f;
    uint16_t tileSize = 0;
    Rect frameRect;
    bool multithreaded = false;
    // The range this view sees, at most the map's.
    AwareRange awareRange;
    std::array<AwareRange, kViewRangeCount> viewRanges{};
    // The light map: the map's aware area, or the draw area when that is larger.
    Size lightMapSize;

    // None when the frame buffer would exceed maxTextureSize (a size of 0 or
    // less knows no limit).
    static std::optional<MapViewGeometry> compute(
        const Size& visibleDimension, AntialiasingMode mode, uint8_t spriteSize, int maxTextureSize, const AwareRange& mapAwareRange);
};
