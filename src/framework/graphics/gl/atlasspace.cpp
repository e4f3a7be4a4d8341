/*
 * Keeps free rectangles in a map from area to a set ordered by position, so that take() can walk
 * from the smallest sufficient area upwards. Each placement removes one rectangle and returns up
 * to three remainders through addFree(), which keeps the running count in step. Regions given up
 * stay outside that map, in one stack per exact size, until reuseInactive() hands them back.
 */
#include "atlasspace.h"

#include "atlasregion.h"

#include <algorithm>
#include <tuple>

AtlasSpace::AtlasSpace() = default;
// Defined here, where AtlasRegion is complete: destroying the unique_ptrs in m_inactive needs its
// full type, which the header only declares.
AtlasSpace::~AtlasSpace() = default;
AtlasSpace::AtlasSpace(AtlasSpace&&) noexcept = default;
AtlasSpace& AtlasSpace::operator=(AtlasSpace&&) noexcept = default;

bool AtlasSpace::PositionOrder::operator()(const FreeRect& a, const FreeRect& b) const
{
    return std::tie(a.layer, a.y, a.x) < std::tie(b.layer, b.y, b.x);
}

uint64_t AtlasSpace::sizeKey(int width, int height)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(width)) << 32 | static_cast<uint32_t>(height);
}

void AtlasSpace::addLayer(int layer, int width, int height)
{
    addFree({0, 0, width, height, layer});
}

void AtlasSpace::addFree(const FreeRect& rect)
{
    // An exact fit in one direction leaves remainders of zero width or height, which are dropped
    // here.
    if (rect.width <= 0 || rect.height <= 0)
        return;
    if (m_freeByArea[rect.area()].insert(rect).second)
        ++m_freeCount;
}

std::optional<FreeRect> AtlasSpace::take(int width, int height)
{
    const int64_t area = static_cast<int64_t>(width) * height;
    for (auto bucket = m_freeByArea.lower_bound(area); bucket != m_freeByArea.end(); ++bucket) {
        Bucket& rects = bucket->second;
        // Enough area does not mean the right shape: a 200x1 rectangle has area 200 but cannot
        // hold a 10x10 cell, so the search moves on.
        const auto fit =
            std::find_if(rects.begin(), rects.end(), [&](const FreeRect& rect) { return rect.width >= width && rect.height >= height; });
        if (fit == rects.end())
            continue;

        const FreeRect taken = *fit;
        rects.erase(fit);
        --m_freeCount;
        if (rects.empty())
            m_freeByArea.erase(bucket);
        // Placing 100x50 in a free 256x256 at (0, 0) leaves 156x50 at (100, 0), 100x206 at (0, 50)
        // and 156x206 at (100, 50).
        addFree({taken.x + width, taken.y, taken.width - width, height, taken.layer});
        addFree({taken.x, taken.y + height, width, taken.height - height, taken.layer});
        addFree({taken.x + width, taken.y + height, taken.width - width, taken.height - height, taken.layer});
        return taken;
    }
    return std::nullopt;
}

void AtlasSpace::keepInactive(std::unique_ptr<AtlasRegion> region)
{
    const uint64_t key = sizeKey(region->width, region->height);
    m_inactive[key].push_back(std::move(region));
}

std::unique_ptr<AtlasRegion> AtlasSpace::reuseInactive(int width, int height)
{
    const auto entry = m_inactive.find(sizeKey(width, height));
    if (entry == m_inactive.end() || entry->second.empty())
        return nullptr;
    std::unique_ptr<AtlasRegion> region = std::move(entry->second.back());
    entry->second.pop_back();
    return region;
}

std::vector<FreeRect> AtlasSpace::getFreeRects() const
{
    std::vector<FreeRect> rects;
    rects.reserve(m_freeCount);
    for (const auto& [area, bucket] : m_freeByArea)
        rects.insert(rects.end(), bucket.begin(), bucket.end());
    // The map already yields area, y, x order within a layer; a stable sort by layer keeps it.
    std::stable_sort(rects.begin(), rects.end(), [](const FreeRect& a, const FreeRect& b) { return a.layer < b.layer; });
    return rects;
}
