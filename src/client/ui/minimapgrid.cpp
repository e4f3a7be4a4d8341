/*
 * Works out which map tile sits at the top left of a widget's rectangle and how far the tiles
 * overhang it, then uses both to turn a pixel back into a tile.
 */
#include "minimapgrid.h"

#include <client/map/minimap/mapmath.h>

#include <cmath>

namespace {

// The pixels by which `count` tiles of `scale` pixels overhang `size` on each side.
int overhangOf(int count, int size, float scale)
{
    return truncToInt(static_cast<float>(static_cast<int64_t>(truncToInt(static_cast<float>(count) * scale)) - size) * 0.5f);
}

} // namespace

MinimapGrid::MinimapGrid(const Rect& rect, const Position& camera, float scale) : m_rect(rect), m_scale(scale), m_floor(camera.z)
{
    // For a width of 200 at scale 3 this gives 66 columns; a camera at x 1000 then puts the first
    // at 968, with an overhang of -1.
    const int columns = truncToInt(static_cast<float>(rect.width()) / scale);
    const int rows = truncToInt(std::ceil(static_cast<float>(rect.height()) / scale));
    m_firstX = static_cast<int64_t>(camera.x) - (columns - 1) / 2;
    m_firstY = static_cast<int64_t>(camera.y) - (rows - 1) / 2;
    m_overhangX = overhangOf(columns, rect.width(), scale);
    m_overhangY = overhangOf(rows, rect.height(), scale);
}

Position MinimapGrid::positionAt(const Point& point) const
{
    const auto tileOf = [this](int64_t first, int pixel, int start, int overhang) {
        // Adding the overhang measures from the grid's edge, not the rectangle's.
        const int64_t offset = static_cast<int64_t>(pixel) - start + overhang;
        return clampToInt(first + truncToInt(static_cast<float>(offset) / m_scale));
    };
    return {tileOf(m_firstX, point.x, m_rect.x1, m_overhangX), tileOf(m_firstY, point.y, m_rect.y1, m_overhangY), m_floor};
}
