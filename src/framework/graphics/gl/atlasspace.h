#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

struct AtlasRegion;

// A free rectangle of an atlas layer.
struct FreeRect
{
    int64_t area() const { return static_cast<int64_t>(width) * height; }
    bool operator==(const FreeRect&) const = default;

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int layer = 0;
};

// The free space of one group of atlas layers: where the next texture goes.
// Free rectangles are split as textures are placed and never merged again;
// a region a texture gives up is kept whole for the next texture of exactly
// its size. No GL here: the atlas draws what this decides.
class AtlasSpace
{
public:
    AtlasSpace();
    ~AtlasSpace();
    AtlasSpace(AtlasSpace&&) noexcept;
    AtlasSpace& operator=(AtlasSpace&&) noexcept;

    // The whole of a new layer becomes free.
    void addLayer(int layer, int width, int height);
    // Best fit: the free rectangle of the smallest area that holds
    // width x height; among equal areas the lower layer, then the smaller y,
    // then the smaller x. It is replaced by what is left of it right of the
    // placed cell, below it, and in the corner between. Answers the taken
    // rectangle, or none when no free rectangle holds the cell.
    std::optional<FreeRect> take(int width, int height);

    void keepInactive(std::unique_ptr<AtlasRegion> region);
    // The region of that size given up last, or null.
    std::unique_ptr<AtlasRegion> reuseInactive(int width, int height);

    size_t getFreeCount() const { return m_freeCount; }
    // Sizes of given-up regions seen so far.
    size_t getInactiveSizeCount() const { return m_inactive.size(); }
    // Ordered by layer, area, y, x.
    std::vector<FreeRect> getFreeRects() const;

private:
    // Within one area: layer, then y, then x.
    struct PositionOrder
    {
        bool operator()(const FreeRect& a, const FreeRect& b) const;
    };
    using Bucket = std::set<FreeRect, PositionOrder>;

    void addFree(const FreeRect& rect);
    static uint64_t sizeKey(int width, int height);

    std::map<int64_t, Bucket> m_freeByArea;
    size_t m_freeCount = 0;
    std::unordered_map<uint64_t, std::vector<std::unique_ptr<AtlasRegion>>> m_inactive;
};
